#include "installer/setup/SystemPackages.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

using pkstub::LibraryLoads;

// A library is there when the loader loads it: one loaded already, one
// loaded only by the child that tries it (and so still not loaded here), and
// one that is nowhere.
TEST(SystemPackages, ALibraryCountsWhenTheLoaderLoadsIt) {
  EXPECT_TRUE(LibraryLoads("libc.so.6"));
#ifdef KV_SETUPKIT_LIB
  ASSERT_EQ(::dlopen(KV_SETUPKIT_LIB, RTLD_LAZY | RTLD_NOLOAD), nullptr);
  EXPECT_TRUE(LibraryLoads(KV_SETUPKIT_LIB));
  EXPECT_EQ(::dlopen(KV_SETUPKIT_LIB, RTLD_LAZY | RTLD_NOLOAD), nullptr) << "tried in a child only";
#endif
  EXPECT_FALSE(LibraryLoads("libkv-nowhere-at-all.so.9"));
  EXPECT_EQ(pkstub::MissingPackages({{"libkv-nowhere-at-all.so.9", "kv-nowhere"}, {"libc.so.6", "libc6"}}),
            std::vector<std::string>{"kv-nowhere"});
}

// The program's packages: the engine alone (its pages play no media); on a
// machine set up by scripts/setup.sh none is missing, so every path looked
// for is right.
TEST(SystemPackages, TheEngineIsLookedFor) {
  std::vector<std::string> named;
  for (const auto& p : pkstub::ProgramPackages()) named.push_back(p.package);
  EXPECT_EQ(named, std::vector<std::string>{"libwebkit2gtk-4.1-0"});
  EXPECT_EQ(pkstub::MissingPackages(pkstub::ProgramPackages()), std::vector<std::string>{});
}

}  // namespace
