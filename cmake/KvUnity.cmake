# The unity build (KV_UNITY, used by the test scripts) compiles each target's
# sources in batches of 16: the standard and platform headers are parsed and
# their inline code compiled once a batch instead of once a file, which makes
# a cold sanitizer build about three times faster.
#
# A batch is one translation unit, so file-local names of its files meet.
# The files below clash with another file of their target (same file-local
# names, or using-declarations and macros that leak into the next file) and
# are compiled on their own. A new clash shows as a compile error of a
# "Unity/unity_N_cxx.cxx" file in the test build: rename the file-local name,
# or add the file here.
set(KV_UNITY_SKIP
  controls/panels/KVSFL_DrawList.cpp
  controls/panels/KVSFL_RowText.cpp
  controls/panels/ListPanel.cpp
  controls/panels/tests/ListPanel_test.cpp
  controls/render_export/RenderSceneText.cpp
  controls/services/KVHttp.cpp
  controls/services/cDIBSection.cpp
  controls/services/frmInputBox.cpp
  controls/services/frmMsg.cpp
  controls/view3d/KEVOR_3D_Drop.cpp
  controls/view3d/KEVOR_3D_Furnishing.cpp
  controls/view3d/KEVOR_3D_Landscape.cpp
  controls/view3d/KEVOR_3D_Map.cpp
  controls/view3d/KEVOR_3D_MapEdit.cpp
  controls/view3d/KEVOR_3D_Mouse.cpp
  controls/view3d/KEVOR_3D_Panels.cpp
  controls/view3d/KEVOR_3D_Project.cpp
  controls/view3d/KEVOR_3D_Render.cpp
  controls/view3d/ReadProjectFile.cpp
  controls/view3d/tests/PanelInput_test.cpp
  controls/view3d/tests/Render_test.cpp
  controls/view3d/tests/Scene_test.cpp
  controls/view3d/tests/View3DFixture.cpp
  controls/widgets/tests/KVPicMenue_test.cpp
  controls/widgets/tests/KVStateBar_test.cpp
  controls/widgets/tests/UserButton_test.cpp
  installer/tests/StartupTest.cpp
  installer/tests/UninstallTest.cpp
  installer/tests/WizardKeysTest.cpp
  installer/tests/WizardTest.cpp
  installer/wizard/WizardForms.cpp
  platform/commdlg/FileDialog.cpp
  platform/pictures/GifCodec.cpp
  platform/pictures/IconCodec.cpp
  platform/pictures/JpegCodec.cpp
  platform/pictures/PictureHandles.cpp
  platform/pictures/tests/MetafilePlayerTest.cpp
  platform/pictures/tests/PictureTest.cpp
  platform/text/Strings.cpp
  platform/webengine/EngineBrowser.cpp
  platform/webengine/EngineView.cpp
  platform/webengine/GlibPump.cpp
  platform/webengine/MakeBrowser.cpp
  platform/webengine/tests/EngineBrowserTest.cpp
  platform/webengine/tests/EngineFixture.cpp
  platform/webengine/tests/EngineViewTest.cpp
  platform/win/Compositor.cpp
  platform/win/Display.cpp
  platform/win/MessageLoop.cpp
  platform/win/Modal.cpp
  platform/win/WaitSources.cpp
  raytracer/CKVRenderPropPage.cpp
  raytracer/ObjectBvh.cpp
  raytracer/ObjectReader.cpp
  shell/frmMain.cpp
  tools/gallery/DialogSample.cpp
  tools/gallery/WidgetsSample.cpp
)

# Marks the files of KV_UNITY_SKIP in every folder of the build (a source's
# properties belong to the folder whose target compiles it).
function(kv_unity_exclusions)
  set(_skip)
  foreach(_f ${KV_UNITY_SKIP})
    list(APPEND _skip ${CMAKE_SOURCE_DIR}/${_f})
  endforeach()
  set(_dirs ${CMAKE_SOURCE_DIR})
  set(_all)
  while(_dirs)
    list(POP_FRONT _dirs _d)
    list(APPEND _all ${_d})
    get_property(_sub DIRECTORY ${_d} PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_sub})
  endwhile()
  set_source_files_properties(${_skip} DIRECTORY ${_all} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
