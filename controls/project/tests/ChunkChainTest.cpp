/*
 * Tests the chunk walker on chains laid out by ChainBuilder. It covers the end rules of both
 * formats, how far a walk goes depending on where the first chunk points, backward pointers, kinds
 * outside a format, cut-off headers and a visitor that stops early. Visited collects the 1-based
 * header position of every chunk handed to the visitor, so each test compares counts or positions.
 */
#include <gtest/gtest.h>

#include "controls/project/ChunkChain.h"
#include "controls/project/tests/ChainBuilder.h"

namespace kevor {
namespace {

using namespace kevor::testing;
using Next = ChainBuilder::Next;

// The visitor always answers true, so only the chain itself can end the walk.
std::vector<int64_t> Visited(const Bytes& body, ChainFormat format) {
  std::vector<int64_t> out;
  WalkChain(body, format, [&](const ChainChunk& c) {
    out.push_back(c.position);
    return true;
  });
  return out;
}

TEST(ChunkChain, EndRulesOfBothFormats) {
  struct Case {
    ChainFormat format;
    int64_t nextPos, position, length;
    bool goesOn;
  };
  const auto P = ChainFormat::Project;
  const auto O = ChainFormat::CatalogueObject;
  // In either format, a NextPos at or before the chunk's own position, 0 or a negative value ends
  // the walk, and 101 lies past a 100-byte body in both.
  const Case cases[] = {
      {P, 51, 26, 100, true},   {P, 100, 26, 100, false},  // the length itself ends a project
      {P, 101, 26, 100, false}, {P, 26, 26, 100, false},   {P, 25, 26, 100, false},
      {P, 0, 1, 100, false},    {P, -5, 1, 100, false},
      {O, 51, 26, 100, true},   {O, 100, 26, 100, true},   // ... and is followed in an object
      {O, 101, 26, 100, false}, {O, 26, 26, 100, false},   {O, 0, 1, 100, false},
      {O, -5, 1, 100, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChainGoesOn(c.format, c.nextPos, c.position, c.length), c.goesOn)
        << (c.format == P ? "project " : "object ") << c.nextPos << " at " << c.position;
}

TEST(ChunkChain, WhereTheFirstChunkPointsDecidesHowFarTheWalkGoes) {
  struct Case {
    const char* what;
    Next rule;
    size_t projectChunks, objectChunks;
  };
  const Case cases[] = {
      {"the next header", Next::Following, 3, 3},
      {"its own position", Next::Self, 1, 1},
      {"the body length", Next::Length, 1, 1},  // the object reader follows it but finds no header there
      {"the length + 1", Next::LengthPlusOne, 1, 1},
      {"beyond the end", Next::Beyond, 1, 1},
      {"zero", Next::Zero, 1, 1},
  };
  for (const auto& c : cases) {
    // Chunks of 10, 10 and 0 bytes sit at 1, 36 and 71 in a 96-byte body, so the Length rule
    // points the first chunk at 96, where fewer than 25 bytes remain.
    const Bytes project = ChainBuilder().chunk('f', Bytes(10)).next(c.rule).chunk('g', Bytes(10)).chunk('h').build();
    EXPECT_EQ(Visited(project, ChainFormat::Project).size(), c.projectChunks) << c.what;
    // Built with the object end rule, so the last chunk points at 0 instead of length + 1.
    const Bytes object = ChainBuilder(Next::Zero).chunk(4, Bytes(10)).next(c.rule).chunk(5, Bytes(10)).chunk(6).build();
    EXPECT_EQ(Visited(object, ChainFormat::CatalogueObject).size(), c.objectChunks) << c.what;
  }
}

TEST(ChunkChain, ABackwardPointerEndsTheWalkWithoutRevisiting) {
  ChainBuilder b;
  // 'e' at 31 points back to 1, before itself, so 'f' at 61 is never reached and 1 is not visited
  // twice.
  b.chunk('d', Bytes(5)).chunk('e', Bytes(5)).nextPos(1).chunk('f');
  EXPECT_EQ(Visited(b.build(), ChainFormat::Project), (std::vector<int64_t>{1, 31}));
}

TEST(ChunkChain, KindsOutsideAFormatEndTheWalkBeforeTheirChunk) {
  // Each kind takes the middle place; the walk stops on reaching it, so only the leading 'd' is
  // visited.
  for (uint8_t kind : {uint8_t{'c'}, uint8_t{'m'}, uint8_t{0}, uint8_t{1}, uint8_t{255}}) {
    const Bytes body = ChainBuilder().chunk('d', Bytes(3)).chunk(kind, Bytes(3)).chunk('e', Bytes(3)).build();
    EXPECT_EQ(Visited(body, ChainFormat::Project).size(), 1u) << int(kind);
  }
  // 0 and 31 sit just outside the kinds the next loop accepts, which go up to 30; 'd' and 255 sit
  // far outside.
  for (uint8_t kind : {uint8_t{0}, uint8_t{31}, uint8_t{'d'}, uint8_t{255}}) {
    const Bytes body = ChainBuilder(Next::Zero).chunk(1, Bytes(3)).chunk(kind, Bytes(3)).chunk(3, Bytes(3)).build();
    EXPECT_EQ(Visited(body, ChainFormat::CatalogueObject).size(), 1u) << int(kind);
  }
  for (uint8_t kind : {4, 5, 6, 7, 8, 10, 12, 15, 20, 30}) {
    const Bytes body = ChainBuilder(Next::Zero).chunk(1, Bytes(3)).chunk(kind, Bytes(3)).chunk(3, Bytes(3)).build();
    EXPECT_EQ(Visited(body, ChainFormat::CatalogueObject).size(), 3u) << int(kind);
  }
}

TEST(ChunkChain, ATruncatedHeaderEndsTheWalk) {
  Bytes body = ChainBuilder().chunk('d', Bytes(5)).chunk('e', Bytes(5)).build();
  // The 60-byte body holds headers at 1..25 and 31..55: a cut at 55 keeps both, 54 and 31 keep the
  // first, and 24 and 0 keep none.
  const size_t cuts[] = {55, 54, 31, 24, 0};
  for (size_t cut : cuts) {
    Bytes shorter(body.begin(), body.begin() + static_cast<long>(cut));
    EXPECT_EQ(Visited(shorter, ChainFormat::Project).size(), cut >= 30 + 25 ? 2u : cut >= 25 ? 1u : 0u) << cut;
  }
}

TEST(ChunkChain, AVisitorThatRefusesItsChunkEndsTheWalk) {
  const Bytes body = ChainBuilder().chunk('d').chunk('e').chunk('f').build();
  size_t calls = 0;
  WalkChain(body, ChainFormat::Project, [&](const ChainChunk& c) {
    ++calls;
    // Refusing 'e' stops the walk at once, so 'f' is never offered.
    return c.header.Kind != 'e';
  });
  EXPECT_EQ(calls, 2u);
}

}  // namespace
}  // namespace kevor
