// The 3D control started on a form with the demo catalogue as its data root
// on a private drive (where the download control writes), a loopback content
// server, the network reader, and answers to the message boxes.
#pragma once

#include <filesystem>
#include <string>

#include "View3DFixture.h"
#include "controls/project/CataloguePaths.h"
#include "controls/project/tests/CatalogueServer.h"
#include "controls/services/forAsyncTransfer.h"
#include "controls/services/frmMsg.h"
#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"
#include "platform/net/CurlReader.h"
#include "platform/net/Reader.h"
#include "tools/demo_house/DemoContent.h"

namespace kevor::test {

class ProjectTest : public View3DTest {
 protected:
  static constexpr const char* kDataRoot = "C:\\KEVOR\\DATABASE";  // where the installed program keeps it

  void SetUp() override {
    View3DTest::SetUp();
    if (!HaveSoftwareDevice()) GTEST_SKIP() << "no software rasteriser";
    Place(160, 120);
    Call(ids::Start);
    ASSERT_TRUE(R().RMViewport);
    Mod_Global::LanguageCode = 1;
    db = winfs::ToLinux(kDataRoot);
    ASSERT_TRUE(demo::WriteDemoCatalogue(db));
    winfs::WriteFileBytes(Mod_Global::AddBackslash(Mod_Global::GetSystemDir()) + "kv_tom32.ini",
                          std::string(kDataRoot) + "\r\n");
    net::SetReader(std::make_shared<net::CurlReader>());
    SetContentServerBase(server.base());
  }
  void TearDown() override {
    forAsyncTransfer::Discard();
    net::SetReader(nullptr);
    View3DTest::TearDown();
  }
  // A project file written from `spec` under the user base.
  std::string Write(const demo::ProjectSpec& spec, const std::string& name = "house.zuv") {
    const std::filesystem::path file = base->path() / "in" / name;
    EXPECT_TRUE(demo::WriteCompressed(file, demo::ProjectBody(spec)));
    return winfs::ToWindows(file);
  }
  // Answers to the next message boxes: Yes, No, the one button, or the close symbol.
  void Yes() { answer<frmMsg>([](frmMsg& m) { click(*m.Command3); }); }
  void No() { answer<frmMsg>([](frmMsg& m) { click(*m.Command2); }); }
  void Ok(std::string* text = nullptr) {
    answer<frmMsg>([text](frmMsg& m) {
      if (text) *text = m.Label1->Caption();
      click(*m.Command1);
    });
  }
  void Close() { answer<frmMsg>([](frmMsg& m) { click(*m.frame.Beenden); }); }
  bool Load(const std::string& name) { return Call(ids::LoadFile, {Variant(name)}).toBool(); }
  // A catalogue file as a project stores it, under the data root.
  std::string ObjectFile(const char* stored) { return *JoinBeneath(kDataRoot, stored); }

  std::filesystem::path db;
  testing::CatalogueServer server;
};

}  // namespace kevor::test
