/*
 * Turns a directory-listing HTML page into 1-based lists of picture and subfolder names, exposed
 * to automation clients under kProgId. ParseFile reads the file's bytes, and ParseContent decides
 * between UTF-8 and ANSI and splits the text into lines. ParseLine keeps lines marked [DIR] or a
 * picture marker and takes each name from the first anchor's link target. Cleaned names and raw
 * link targets are kept in parallel lists whose lengths follow the counts, and Clear runs before
 * every parse so that pages never mix.
 */
#include "controls/services/CLS_WebSite.h"

#include <algorithm>

#include "controls/services/Mod_Global.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/fs/Files.h"
#include "platform/text/Ansi.h"
#include "platform/text/Strings.h"

namespace kevor {
namespace {

using automation::Args;
using automation::Variant;

// Constructing this object at start-up registers the factory that makes a new CLS_WebSite for
// kProgId.
automation::AutoRegister registration{CLS_WebSite::kProgId, "", [] { return std::make_shared<CLS_WebSite>(); }};

std::string At(const std::vector<std::string>& list, int32_t index) {
  // Indices outside 1..size, such as 0 or size+1, read as empty text.
  if (index < 1 || static_cast<size_t>(index) > list.size()) return {};
  return list[static_cast<size_t>(index) - 1];
}

void Put(std::vector<std::string>& list, int32_t index, std::string name) {
  // An index outside 1..size is ignored, so a setter never grows a list.
  if (index < 1 || static_cast<size_t>(index) > list.size()) return;
  list[static_cast<size_t>(index) - 1] = std::move(name);
}

// Stores `name` at `count` + 1, growing the list to exactly the new count.
void Append(std::vector<std::string>& list, int32_t& count, std::string name) {
  ++count;
  // After Clear the list holds one empty slot, so the first entry overwrites that slot instead of
  // adding a second one.
  list.resize(static_cast<size_t>(count));
  list.back() = std::move(name);
}

// Keeps the link of the entry just appended as entry `count`.
void Link(std::vector<std::string>& links, int32_t count, const std::string& link) {
  // Clear empties the link lists, so they grow here to match the count.
  links.resize(static_cast<size_t>(std::max(count, 0)));
  if (count > 0) links.back() = link;
}

// The link target of the first anchor: from one character after "=" up to
// the next double quote or ">", or the end of the line.
std::optional<std::string> LinkTarget(const std::string& line, const std::string& upper) {
  int64_t anchor = text::InStr(upper, "<A HREF=");
  if (anchor == 0) return std::nullopt;
  std::u32string chars = text::ToU32(line);
  // anchor is 1-based, and the 8 characters of "<A HREF=" plus one skip the opening quote. In <A
  // HREF="p.bmp"> the name starts at index 9 and ends before the closing quote, giving p.bmp.
  size_t start = static_cast<size_t>(anchor - 1) + 9;
  // An anchor that ends the line yields an empty target rather than nullopt.
  if (start >= chars.size()) return std::string();
  size_t end = chars.find_first_of(U"\">", start);
  if (end == std::u32string::npos) end = chars.size();
  return text::FromU32(chars.substr(start, end - start));
}

std::string CleanName(std::string name) {
  std::u32string chars = text::ToU32(name);
  // A leading or trailing slash becomes a space that Trim then removes, so "sub/" becomes "sub".
  if (!chars.empty() && chars.front() == U'/') chars.front() = U' ';
  if (!chars.empty() && chars.back() == U'/') chars.back() = U' ';
  return Mod_Global::URLToPath(text::Trim(text::FromU32(chars)));
}

}  // namespace

const automation::TypeInfo& CLS_WebSite::typeInfo() const { return Type(); }

const automation::TypeInfo& CLS_WebSite::Type() {
  // The dispatch table is built once, on first use, and is shared by every instance.
  static automation::TypeInfo t = [] {
    automation::TypeInfo t("CLS_WebSite", kProgId);
    automation::Members<CLS_WebSite>(t)
        .prop(CLS_WebSite::DispId::ParentDirectory, "ParentDirectory", [](CLS_WebSite& w, Args&) { return Variant(w.ParentDirectory); },
              [](CLS_WebSite& w, Args&, const Variant& v) { w.ParentDirectory = v.toString(); })
        .method(CLS_WebSite::DispId::Clear, "Clear",
                [](CLS_WebSite& w, Args&) {
                  w.Clear();
                  return Variant();
                })
        .method(CLS_WebSite::DispId::ParseFile, "ParseFile",
                [](CLS_WebSite& w, Args& a) {
                  // The second argument is optional and defaults to 0, which selects .THN entries.
                  w.ParseFile(a.required(0).toString(), a.i2(1, 0));
                  return Variant();
                })
        .prop(CLS_WebSite::DispId::URL, "URL", [](CLS_WebSite& w, Args&) { return Variant(w.URL); },
              [](CLS_WebSite& w, Args&, const Variant& v) { w.URL = v.toString(); })
        .prop(CLS_WebSite::DispId::PictureCount, "PictureCount", [](CLS_WebSite& w, Args&) { return Variant(w.PictureCount); },
              [](CLS_WebSite& w, Args&, const Variant& v) { w.PictureCount = v.toI4(); })
        .prop(CLS_WebSite::DispId::DirectoryCount, "DirectoryCount", [](CLS_WebSite& w, Args&) { return Variant(w.DirectoryCount); },
              [](CLS_WebSite& w, Args&, const Variant& v) { w.DirectoryCount = v.toI4(); })
        .prop(CLS_WebSite::DispId::Pictures, "Pictures",
              [](CLS_WebSite& w, Args& a) { return Variant(w.Pictures(a.required(0).toI4())); },
              [](CLS_WebSite& w, Args& a, const Variant& v) { w.Pictures(a.required(0).toI4(), v.toString()); })
        .prop(CLS_WebSite::DispId::Directories, "Directories",
              [](CLS_WebSite& w, Args& a) { return Variant(w.Directories(a.required(0).toI4())); },
              [](CLS_WebSite& w, Args& a, const Variant& v) { w.Directories(a.required(0).toI4(), v.toString()); });
    return t;
  }();
  return t;
}

void CLS_WebSite::Clear() {
  Utf8 = false;
  PictureCount = 0;
  DirectoryCount = 0;
  // Each list keeps one empty slot, so index 1 reads as empty text before anything has been
  // parsed.
  pictures_.assign(1, std::string());
  directories_.assign(1, std::string());
  pictureLinks_.clear();
  directoryLinks_.clear();
}

void CLS_WebSite::ParseFile(const std::string& FileName, int16_t OnlyBMP) {
  Clear();
  if (auto page = winfs::ReadFileBytes(FileName)) ParseContent(*page, OnlyBMP);
}

std::string CLS_WebSite::DecodeUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // The sequence length comes from the lead byte: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx
    // gives 3 and 11110xxx gives 4. Anything else, a stray continuation byte included, gives 0 and
    // is invalid.
    const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    bool valid = n > 0 && i + n <= bytes.size();
    char32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
    for (size_t k = 1; valid && k < n; ++k) {
      const auto t = static_cast<unsigned char>(bytes[i + k]);
      valid = (t & 0xC0) == 0x80;
      c = (c << 6) | (t & 0x3F);
    }
    // No overlong forms, surrogates or code points beyond U+10FFFF.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // C3 A9 decodes to 0xE9 and is kept. C0 80 decodes to 0, which is below 0x80, so both bytes
    // are replaced, one at a time.
    valid = valid && c >= kLeast[n] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    if (valid) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      // Each bad byte becomes one U+FFFD, and decoding resumes at the next byte.
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

namespace {

// The page is UTF-8: its <meta> tag says so, or, without a charset named,
// its bytes are valid UTF-8 with characters beyond ASCII in them.
bool IsUtf8Page(std::string_view page) {
  // Only the first 64 KiB is searched for tags, and it is upper-cased so that matching ignores
  // case.
  const std::string upper = text::UCase(text::FromAnsi(page.substr(0, std::min<size_t>(page.size(), 64 * 1024))));
  for (size_t at = upper.find("<META"); at != std::string::npos; at = upper.find("<META", at + 5)) {
    const size_t end = upper.find('>', at);
    const std::string tag = upper.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t cs = tag.find("CHARSET=");
    // The first <META tag that names a charset decides; quotes and spaces before the value are
    // skipped.
    if (cs == std::string::npos) continue;
    std::string_view value = std::string_view(tag).substr(cs + 8);
    while (!value.empty() && (value.front() == '"' || value.front() == '\'' || value.front() == ' '))
      value.remove_prefix(1);
    return value.starts_with("UTF-8") || value.starts_with("UTF8");
  }
  const bool wide = std::any_of(page.begin(), page.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  // A page of pure ASCII does not count as UTF-8, and a page with high bytes counts only when
  // decoding it changes nothing.
  return wide && CLS_WebSite::DecodeUtf8(page) == page;
}

}  // namespace

void CLS_WebSite::ParseContent(std::string_view page, int16_t OnlyBMP) {
  // Clearing here as well means a direct call also starts from empty lists.
  Clear();
  Utf8 = IsUtf8Page(page);
  for (const std::string& raw : text::SplitLines(Utf8 ? DecodeUtf8(page) : text::FromAnsi(page))) {
    if (raw.empty()) continue;
    ParseLine(text::Trim(raw), OnlyBMP);
  }
}

void CLS_WebSite::ParseLine(const std::string& line, int16_t OnlyBMP) {
  const std::string upper = text::UCase(line);
  auto has = [&](const char* marker) { return upper.find(marker) != std::string::npos; };
  const bool folder = has("[DIR]");
  // [DIR] takes priority. OnlyBMP -1 needs [IMG] together with .BMP, 0 needs .THN, and any other
  // value keeps no pictures.
  const bool picture = !folder && ((OnlyBMP == -1 && has("[IMG]") && has(".BMP")) || (OnlyBMP == 0 && has(".THN")));
  if (!folder && !picture) return;

  auto target = LinkTarget(line, upper);
  if (!target) return;
  std::string name = CleanName(*target);

  // The parent entry sets ParentDirectory and is not counted; every other entry stores both its
  // cleaned name and its raw target.
  if (folder && has("PARENT DIRECTORY"))
    ParentDirectory = std::move(name);
  else if (folder)
    Append(directories_, DirectoryCount, std::move(name)), Link(directoryLinks_, DirectoryCount, *target);
  else
    Append(pictures_, PictureCount, std::move(name)), Link(pictureLinks_, PictureCount, *target);
}

std::string CLS_WebSite::PictureLink(int32_t index) const { return At(pictureLinks_, index); }
std::string CLS_WebSite::DirectoryLink(int32_t index) const { return At(directoryLinks_, index); }

std::string CLS_WebSite::Pictures(int32_t index) const { return At(pictures_, index); }
void CLS_WebSite::Pictures(int32_t index, std::string name) { Put(pictures_, index, std::move(name)); }
std::string CLS_WebSite::Directories(int32_t index) const { return At(directories_, index); }
void CLS_WebSite::Directories(int32_t index, std::string name) { Put(directories_, index, std::move(name)); }

}  // namespace kevor
