// The page scripts of this folder (*.js), built into the library by
// PageScripts.S, as NUL-ended texts.
#pragma once

extern "C" const char kvScriptFrames[];
extern "C" const char kvScriptResend[];
extern "C" const char kvScriptNavigateFrame[];
extern "C" const char kvScriptSendForm[];
extern "C" const char kvScriptObserver[];
extern "C" const char kvScriptHostObjects[];
extern "C" const char kvScriptBoxTexts[];

namespace webengine::scripts {

// Reports each frame's completed load.
inline const char* FrameReport() { return kvScriptFrames; }
// Asks the host before forms and frames' links go.
inline const char* Resend() { return kvScriptResend; }
// The body of a function (from, to) that navigates the frames showing `from`.
inline const char* NavigateFrame() { return kvScriptNavigateFrame; }
// The body of a function (id, to) that sends a form the page held to `to`.
inline const char* SendForm() { return kvScriptSendForm; }
// The browser control's observer of objects and values.
inline const char* Observer() { return kvScriptObserver; }
// Sizes the objects that hold a control; "%s" stands for their indices.
inline const char* HostObjects() { return kvScriptHostObjects; }
// Hands the boxes of alert, confirm and prompt their texts whole (the page's world).
inline const char* BoxTexts() { return kvScriptBoxTexts; }

}  // namespace webengine::scripts
