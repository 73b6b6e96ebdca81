// SPDX-License-Identifier: MIT
// Encodings: an assigned text is already decoded, whatever its declaration names; a file is
// bytes decoded as its declaration or byte-order mark says, and bytes not valid there fail
// the load. Undecodable input makes the library say nothing on stderr or stdout.

#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corvalen/xmlprops/XMLPropertyLoader.h"
#include "tests/corvalen/xmlprops/LoaderTesting.h"
#include "tests/corvalen/xmlprops/ScratchFolder.h"

namespace corvalen {
namespace {

namespace fs = std::filesystem;

const std::string kBody =
    "<xmlpropertyloader_root><strName>山田太郎</strName><note>café ½ €</note>"
    "</xmlpropertyloader_root>";

std::string Declaration(const std::string& encoding) {
  return encoding.empty() ? "<?xml version=\"1.0\"?>"
                          : "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>";
}

// text, converted from UTF-8 by the C library.
std::string Encoded(const std::string& text, const char* encoding) {
  iconv_t cd = ::iconv_open(encoding, "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << encoding;
  std::string out(text.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* to = out.data();
  std::size_t outLeft = out.size();
  EXPECT_NE(::iconv(cd, &in, &inLeft, &to, &outLeft), static_cast<std::size_t>(-1)) << encoding;
  ::iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

class AssignedText : public ::testing::TestWithParam<const char*> {};

TEST_P(AssignedText, LoadsTheCharactersItHoldsWhateverItsDeclarationNames) {
  XMLPropertyLoader plain;
  plain.XML(Declaration("") + kBody);
  XMLPropertyLoader declared;
  declared.XML(Declaration(GetParam()) + kBody);
  EXPECT_EQ(declared.Prop("strName"), "山田太郎");
  EXPECT_EQ(declared.Prop("note"), "café ½ €");
  EXPECT_EQ(declared.XML(), plain.XML());
  EXPECT_EQ(declared.XML(), "<strName>山田太郎</strName><note>café ½ €</note>");
}

INSTANTIATE_TEST_SUITE_P(Declarations, AssignedText,
                         ::testing::Values("UTF-8", "ISO-8859-1", "windows-1252", "Shift_JIS",
                                           "EUC-JP", "UTF-16", "x-no-such-encoding"),
                         [](const auto& instance) {
                           std::string name = instance.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// UTF-16LE "<r>", a high surrogate with no low one after it, "</r>".
const std::string kLoneSurrogate("\xFF\xFE<\0r\0>\0\x00\xD8<\0/\0r\0>\0", 18);

class Encodings : public testing::ScratchFolder {
 protected:
  // The path of a file holding exactly bytes.
  std::string WriteFile(const std::string& bytes) const {
    Write("doc.xml", bytes);
    return PathOf("doc.xml");
  }
};

struct FileCase {
  const char* label;
  std::string bytes;
  std::string strName;  // what loads; "" when the load must fail
};

TEST_F(Encodings, AFileIsDecodedAsItsDeclarationOrByteOrderMarkSays) {
  const std::string japanese =
      "<xmlpropertyloader_root><strName>山田太郎</strName></xmlpropertyloader_root>";
  const std::string latin =
      "<xmlpropertyloader_root><strName>café</strName></xmlpropertyloader_root>";
  const std::vector<FileCase> cases = {
      {"utf8", Declaration("UTF-8") + japanese, "山田太郎"},
      {"utf8_without_declaration", japanese, "山田太郎"},
      {"utf16le_bom", Encoded("\xEF\xBB\xBF" + Declaration("UTF-16") + japanese, "UTF-16LE"),
       "山田太郎"},
      {"utf16be_bom", Encoded("\xEF\xBB\xBF" + Declaration("UTF-16") + japanese, "UTF-16BE"),
       "山田太郎"},
      {"iso8859_1", Encoded(Declaration("ISO-8859-1") + latin, "ISO-8859-1"), "café"},
      {"shift_jis", Encoded(Declaration("Shift_JIS") + japanese, "SHIFT_JIS"), "山田太郎"},
      {"euc_jp", Encoded(Declaration("EUC-JP") + japanese, "EUC-JP"), "山田太郎"},
      // Bytes that are not valid in the declared encoding fail, never load something else.
      {"utf8_invalid", Declaration("UTF-8") + "<r><strName>\xFF\xFE</strName></r>", ""},
      {"shift_jis_invalid", Declaration("Shift_JIS") + "<r><strName>\x81\x20\xA0</strName></r>",
       ""},
      {"euc_jp_invalid", Declaration("EUC-JP") + "<r><strName>\xB3\x20\xFF</strName></r>", ""},
      {"unknown_encoding", Declaration("x-no-such-encoding") + japanese, ""},
      {"utf16le_lone_surrogate", kLoneSurrogate, ""},
      // Double-byte encodings whose second byte may look like markup: "\x81\x5D" is one
      // character, not a "]" that with "]>" would end the section.
      {"shift_jis_second_byte_like_a_bracket",
       Declaration("Shift_JIS") +
           "<xmlpropertyloader_root><strName><![CDATA[\x81\x5D]><!x]]></strName>"
           "</xmlpropertyloader_root>",
       "\xE2\x80\x90]><!x"},
      {"big5", Encoded(Declaration("Big5") + japanese, "BIG5"), "山田太郎"},
      {"gbk", Encoded(Declaration("GBK") + japanese, "GBK"), "山田太郎"},
      // Encodings in which markup is not ASCII bytes are not read: attributes and
      // declarations could hide in them from the count made before parsing.
      {"ebcdic", Encoded(Declaration("IBM037") + latin, "IBM037"), ""},
      {"ebcdic_declared_in_ascii", Declaration("IBM037") + latin, ""},
      {"utf7", Declaration("UTF-7") + latin, ""},
      {"iso2022jp", Encoded(Declaration("ISO-2022-JP") + japanese, "ISO-2022-JP"), ""},
      {"utf16le_declared_big_endian",
       Encoded("\xEF\xBB\xBF" + Declaration("UTF-16BE") + japanese, "UTF-16LE"), ""},
  };
  for (const FileCase& c : cases) {
    XMLPropertyLoader loader;
    const bool loaded = loader.LoadData(WriteFile(c.bytes));
    EXPECT_EQ(loaded, !c.strName.empty()) << c.label;
    if (loaded) {
      EXPECT_EQ(loader.Prop("strName"), c.strName) << c.label;
    } else {
      EXPECT_EQ(loader.XML(), "") << c.label;
    }
  }
}

// The contents of fd 1 and 2 while action runs, each sent to a file of its own.
std::string Printed(const fs::path& dir, const std::function<void()>& action) {
  std::fflush(stdout);
  std::fflush(stderr);
  const int savedOut = ::dup(1);
  const int savedErr = ::dup(2);
  const std::string file = (dir / "printed.txt").string();
  std::FILE* sink = std::fopen(file.c_str(), "w");
  ::dup2(::fileno(sink), 1);
  ::dup2(::fileno(sink), 2);
  action();
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(savedOut, 1);
  ::dup2(savedErr, 2);
  ::close(savedOut);
  ::close(savedErr);
  std::fclose(sink);
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST_F(Encodings, UndecodableInputPrintsNothing) {
  const std::vector<std::string> files = {
      Declaration("Shift_JIS") + "<r><a>\x81\x20\xA0</a></r>",
      Declaration("EUC-JP") + "<r><a>\xB3\x20\xFF</a></r>",
      Declaration("UTF-8") + "<r><a>\xFF\xFE</a></r>",
      Declaration("UTF-16") + "<r/>",
      kLoneSurrogate,
  };
  const std::string printed = Printed(m_dir, [&] {
    for (const std::string& bytes : files) {
      XMLPropertyLoader loader;
      EXPECT_FALSE(loader.LoadData(WriteFile(bytes)));
    }
    for (const std::string& text :
         {std::string("<a>\xFF\xFE</a>"), Declaration("Shift_JIS") + "<r><a>\x81\x20</a></r>",
          std::string("\xFE\xFF\0<\0r\0>", 7)}) {
      XMLPropertyLoader loader;
      EXPECT_THROW(loader.XML(text), Error);
    }
  });
  EXPECT_EQ(printed, "");
}

}  // namespace
}  // namespace corvalen
