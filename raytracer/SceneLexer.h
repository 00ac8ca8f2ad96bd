// The lexical layer of the scene format: tokens, file-name lines, numbers
// with their silent clamps, and the vocabulary table.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "raytracer/VectorMath.h"

namespace kvrender {

// A scene file read as text: a carriage return right before a line feed is
// dropped. Reads through its own buffer, so a byte costs no call.
class SceneFile {
 public:
  SceneFile() = default;
  ~SceneFile();
  SceneFile(const SceneFile&) = delete;
  SceneFile& operator=(const SceneFile&) = delete;

  bool open(const std::string& path);
  // Reads from memory instead of a file (tests, fuzzing).
  void openMemory(std::string_view data);
  void close();

  // The next byte, or -1 at the end of the file.
  int get();
  // The bytes already read ahead, from the next one on (none at times); skip
  // passes over n of them.
  std::string_view ahead() const {
    return {reinterpret_cast<const char*>(buffer_.data()) + pos_, end_ - pos_};
  }
  void skip(size_t n) { pos_ += n; }
  int line() const { return line_; }
  int tokenLine() const { return tokenLine_; }
  void countLine() { ++line_; }
  void markTokenLine() { tokenLine_ = line_; }

 private:
  int rawGet();
  int rawPeek();
  bool fill();

  std::FILE* file_ = nullptr;
  std::vector<unsigned char> buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  int line_ = 1;
  int tokenLine_ = 1;
};

inline constexpr size_t kTokenMax = 99;
inline constexpr size_t kFileNameMax = 299;

bool ReadToken(SceneFile& f, std::string& token);
bool ReadFileNameLine(SceneFile& f, std::string& name);
bool ReadNumberToken(SceneFile& f, double& value);
// Evaluates a number text as a sum of terms; false (value 0) when invalid.
bool ParseSum(std::string_view text, double& value);
bool ReadDouble(SceneFile& f, double& target, double low, double high);
bool ReadInt(SceneFile& f, int32_t& target, double low, double high);
bool ReadShort(SceneFile& f, int16_t& target, double low, double high);
bool ReadVector(SceneFile& f, Vector3D& target, double low, double high);

// One word of a block and how its values are read.
struct WordReader {
  const char* word;
  std::function<bool()> read;
};
// The reader of `token` in the table, or null.
const WordReader* FindWord(std::initializer_list<WordReader> words, std::string_view token);
// Applies words from `tok` on until :END; false (reported) on a word not in
// the table, a failed value or the end of the file.
bool ReadBlockWords(SceneFile& f, std::string& tok, std::initializer_list<WordReader> words);

int LookupKeyword(std::string_view token);
bool IsObjectKeyword(std::string_view token);
// Called wherever the reader meets something to report; shows nothing.
void ReportError();

}  // namespace kvrender
