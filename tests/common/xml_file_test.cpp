/*
 * Exercises reading and writing the project's XML files. Text goes through parseXml (lenient) or
 * parseXmlStrict with a choice of XmlTexts and XmlLayout, and comes back as an XmlFile. The
 * XmlFile carries a status, an error, a layoutProblem and a notWellFormed message beside the
 * parsed root. loadXmlFile adds what only a file on disk can fail on: missing, a folder, links,
 * permissions and size. xmlWellFormednessProblem is the shared check whose text the strict reading
 * reports as its error. Saving builds a pugixml document with startXmlDocument and writes it with
 * saveXmlFile, which refuses content that would not read back.
 */
#include "common/xml_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "temp_dir.hpp"

namespace fs = std::filesystem;
using namespace tessaro;

namespace {

// What an XML tool puts in front of the root is not the root.
TEST(XmlFile, TheRootIsTheDocumentElement) {
  // Each text differs only in what stands before the root: nothing, a declaration, a byte order
  // mark with a declaration, a comment and a processing instruction, or a DOCTYPE.
  for (const char* text : {
           "<Par_Gen><A>1</A></Par_Gen>",
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Par_Gen><A>1</A></Par_Gen>",
           "\xEF\xBB\xBF<?xml version=\"1.0\"?><Par_Gen><A>1</A></Par_Gen>",
           "<!-- c -->\n<?tool x?>\n<Par_Gen><A>1</A></Par_Gen>",
           "<!DOCTYPE Par_Gen>\n<Par_Gen><A>1</A></Par_Gen>",
       }) {
    // Both readers take the same arguments, so the loop runs each over every text. Both must skip
    // the prolog and land on Par_Gen.
    for (auto read : {parseXml, parseXmlStrict}) {
      const XmlFile f = read(text, XmlTexts::Normalised, XmlLayout::Free);
      ASSERT_TRUE(f.ok()) << text << ": " << f.error;
      EXPECT_STREQ(f.root().name(), "Par_Gen") << text;
      EXPECT_EQ(childText(f.root(), "A"), "1") << text;
    }
  }
}

// Rows are the root's elements; what else stands in a root is skipped, and
// what has no place in the file's layout is told with its line.
TEST(XmlFile, LayoutOfTablesAndSettings) {
  struct Case {
    const char* name;
    XmlLayout layout;
    std::string text;
    // The number of elements rowElements must find in the root.
    int rows;
    // Tested as a prefix of layoutProblem, so the message may go on after it.
    const char* says;  // "" for a sound file
  } cases[] = {
      {"comment and PI between rows", XmlLayout::Table, "<T>\n<!-- note --><row/>\n<?pi x?>\n<other/></T>", 2, ""},
      {"text between rows", XmlLayout::Table, "<T><row/>\n\n junk <row/></T>", 2,
       "line 3: the text \"junk\" directly inside the table element \"T\", where only rows stand"},
      {"CDATA between rows", XmlLayout::Table, "<T><row/>\n<![CDATA[ ]]><row/></T>", 2,
       "line 2: a CDATA section directly inside the table element \"T\""},
      {"text in a table's row", XmlLayout::Table, "<T><row a=\"1\">x</row></T>", 1, ""},
      {"settings with comments", XmlLayout::Settings, "<P><!--c--><A>3<!--c-->0</A>\n<B/></P>", 2, ""},
      {"setting holding an element", XmlLayout::Settings, "<P><A>1</A>\n<J1939_TIMEOUT>4<b>5</b></J1939_TIMEOUT></P>",
       2, "line 2: the setting \"J1939_TIMEOUT\" holds the element \"b\""},
      {"text beside the settings", XmlLayout::Settings, "<P>x<A>1</A></P>", 1,
       "line 1: the text \"x\" directly inside the settings element \"P\""},
      {"a free file takes anything", XmlLayout::Free, "<P>x<A>1<b/></A></P>", 1, ""},
  };
  for (const Case& c : cases) {
    for (auto read : {parseXml, parseXmlStrict}) {
      // A layout problem does not fail the reading. f.ok() still holds and the problem is only
      // reported in layoutProblem.
      const XmlFile f = read(c.text, XmlTexts::Normalised, c.layout);
      ASSERT_TRUE(f.ok()) << c.name;
      // For example, "comment and PI between rows" counts 2: <row/> and <other/> are both
      // elements, while the comment and the processing instruction are skipped.
      EXPECT_EQ(rowElements(f.root()).size(), static_cast<std::size_t>(c.rows)) << c.name;
      // rfind with position 0 only matches at the start, so comparing it with 0 tests that
      // layoutProblem begins with says.
      if (*c.says == 0)
        EXPECT_EQ(f.layoutProblem, "") << c.name;
      else
        EXPECT_EQ(f.layoutProblem.rfind(c.says, 0), 0u) << c.name << ": " << f.layoutProblem;
    }
  }
}

TEST(XmlFile, MissingAndMalformedFilesAreTold) {
  TempDir dir;
  EXPECT_EQ(loadXmlFile(dir.path() / "none.xml").status, XmlFile::Status::Missing);
  std::ofstream(dir.path() / "bad.xml") << "<root><row a=\"1\"></root>";
  XmlFile bad = loadXmlFile(dir.path() / "bad.xml");
  EXPECT_EQ(bad.status, XmlFile::Status::Malformed);
  EXPECT_NE(bad.error.find("line 1: "), std::string::npos) << bad.error;
}

// Only a name under which nothing exists is a missing file; whatever exists
// there and cannot be read as a file says why.
TEST(XmlFile, WhatExistsButCannotBeReadIsNotMissing) {
  TempDir dir;
  fs::create_directory(dir.path() / "folder.xml");
  fs::create_symlink(dir.path() / "gone.xml", dir.path() / "dangling.xml");
  // A link to itself: following it loops, which is a different failure from a dangling link.
  fs::create_symlink(dir.path() / "loop.xml", dir.path() / "loop.xml");
  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {
      {"folder.xml", "it is a folder"},
      {"dangling.xml", "it is a symbolic link to "},
      {"loop.xml", "cannot be followed"},
  };
  for (const Case& c : cases) {
    XmlFile f = loadXmlFile(dir.path() / c.name);
    // Each of these exists under its name, so the status must be Unreadable, never Missing, even
    // for the link whose target is gone.
    EXPECT_EQ(f.status, XmlFile::Status::Unreadable) << c.name;
    EXPECT_NE(f.error.find(c.reason), std::string::npos) << c.name << ": " << f.error;
  }
  EXPECT_NE(loadXmlFile(dir.path() / "dangling.xml").error.find("gone.xml, which does not exist"), std::string::npos);
  if (::geteuid() != 0) {  // root reads files without read permission
    std::ofstream(dir.path() / "locked.xml") << "<r/>";
    fs::permissions(dir.path() / "locked.xml", fs::perms::none);
    XmlFile f = loadXmlFile(dir.path() / "locked.xml");
    EXPECT_EQ(f.status, XmlFile::Status::Unreadable);
    // "ermission" matches whether the system message capitalises the word or not.
    EXPECT_NE(f.error.find("ermission"), std::string::npos) << f.error;
  }
  // A link to a file is read through.
  std::ofstream(dir.path() / "real.xml") << "<r/>";
  fs::create_symlink(dir.path() / "real.xml", dir.path() / "link.xml");
  EXPECT_TRUE(loadXmlFile(dir.path() / "link.xml").ok());
}

// What a parser lets through but XML does not allow: the strict reading
// refuses it with the line and the reason; the lenient reading takes what it
// can and says the same.
TEST(XmlWellFormedness, RefusesWhatTheParserLetsThroughWithLineAndReason) {
  // Each case gives the text and a piece its problem must contain. The long entity is quoted as in
  // quotedForMessage: 40 characters kept, and its 5002 characters are the "&", 5000 x and ";".
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"< in an attribute", "<T>\n<row a=\"1\"\n b=\"x<y\"/></T>", "line 3: \"<\" inside an attribute value"},
      {"bare & in an attribute", "<T><row a=\"R&D\"/></T>", "line 1: a bare \"&\""},
      {"bare & in text", "<T>\n\nfish & chips</T>", "line 3: a bare \"&\""},
      {"undefined entity", "<T>\n<row a=\"&foo;\"/></T>", "line 2: the entity \"&foo;\" is not defined"},
      {"undefined entity in text", "<T><A>&nbsp;</A></T>", "the entity \"&nbsp;\" is not defined"},
      {"long undefined entity", "<T><A>&" + std::string(5000, 'x') + ";</A></T>",
       "the entity \"&xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" (5002 characters) is not defined"},
      {"reference to NUL", "<T><row a=\"&#0;\"/></T>",
       "the character reference \"&#0;\" names a character XML does not allow"},
      {"reference to a control character", "<T><A>&#x1B;</A></T>", "&#x1B;\" names a character XML does not allow"},
      {"reference to a surrogate", "<T><A>&#xD800;</A></T>", "&#xD800;\" names a character"},
      {"reference beyond Unicode", "<T><A>&#x110000;</A></T>", "&#x110000;\" names a character"},
      {"malformed reference", "<T><A>&#12a;</A></T>", "&#12a;\" is malformed"},
      {"control character in an attribute", "<T>\n<row a=\"1\x01\"/></T>", "line 2: the control character 0x01"},
      {"a file of NUL bytes", std::string(4096, '\0'), "line 1: a NUL byte, which XML does not allow"},
      {"NUL after the document", "<T><row/></T>\n<!--SW_VERSION = 1.402-->\n" + std::string(3, '\0'),
       "line 3: a NUL byte"},
      {"NUL inside a value", std::string("<T>\n<row a=\"1\0\"/></T>", 20), "line 2: a NUL byte"},
      {"Latin-1 byte", "<T>\n\n<row Mnemonic=\"caf\xE9\"/></T>", "line 3: the byte 0xE9, which is not UTF-8 text"},
      {"truncated UTF-8", "<T a=\"\xC3\"/>", "line 1: the byte 0xC3, which is not UTF-8"},
      {"overlong UTF-8", "<T a=\"\xC0\xBC\"/>", "the byte 0xC0, which is not UTF-8"},
      {"encoded surrogate", "<T a=\"\xED\xA0\x80\"/>", "the character U+D800, which XML does not allow"},
      {"UTF-16 file", std::string("\xFF\xFE<\0T\0/\0>\0", 10), "line 1: the byte 0xFF, which is not UTF-8"},
      {"U+FFFE", "<T a=\"\xEF\xBF\xBE\"/>", "the character U+FFFE, which XML does not allow"},
      {"control character in text", "<T><A>3\x1F</A></T>", "the control character 0x1F"},
      {"control character in a comment", "<T/><!--x\x02-->", "the control character 0x02"},
      {"-- in a comment", "<T><row/></T>\n<!-- a -- b -->", "line 2: \"--\" inside a comment"},
      {"comment ending in ---", "<T><!-- a ---></T>", "\"--\" inside a comment"},
      {"]]> in text", "<T>a]]>b</T>", "\"]]>\" in text"},
      {"two root elements", "<T><row/></T>\n<T><row/></T>", "line 2: more than one root element"},
      {"text after the root", "<T/>junk", "text outside the root element"},
      {"attribute twice", "<T><row a=\"1\" a=\"2\"/></T>", "the attribute \"a\" appears twice"},
      {"declaration after the start", "<T/><?xml version=\"1.0\"?>", "an XML declaration after the start"},
      {"no root", "<!-- nothing -->", "no root element"},
  };
  for (const Case& c : cases) {
    const std::string problem = xmlWellFormednessProblem(c.text);
    EXPECT_NE(problem.find(c.says), std::string::npos) << c.name << ": " << problem;
    XmlFile strict = parseXmlStrict(c.text);
    EXPECT_EQ(strict.status, XmlFile::Status::Malformed) << c.name;
    // The strict error must equal the shared check's text exactly, so both always tell the same
    // line and reason.
    EXPECT_EQ(strict.error, problem) << c.name;
    XmlFile lenient = parseXml(c.text);
    // The lenient reading may still fail to parse. When it succeeds, it must carry the same text
    // in notWellFormed.
    if (lenient.ok()) {
      EXPECT_EQ(lenient.notWellFormed, problem) << c.name;
    }
  }
  // What the editors write and what XML allows around it.
  for (const std::string& sound : {
           // Texts that must pass untouched: the predefined entities and numeric references, CRLF
           // line ends after a declaration, a DOCTYPE with CDATA and a processing instruction, and
           // a raw ">" in an attribute with "]] >" split by a blank.
           std::string("<T><row a=\"&lt;1&gt; &amp; &quot;2&quot; &apos;\" b=\"&#65;&#x1F600;\"/></T><!--SW_VERSION = "
                       "1.402-->"),
           std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<T>\r\n\t<A>3<!--c-->0</A>\r\n</T>\r\n"),
           std::string("<!DOCTYPE T><T><![CDATA[a < b & c]]><?pi data?></T>"),
           std::string("<T a=\"x > y\">caf\xC3\xA9 ]] > - </T>"),
       }) {
    EXPECT_EQ(xmlWellFormednessProblem(sound), "") << sound;
    EXPECT_TRUE(parseXmlStrict(sound).ok()) << sound;
    EXPECT_EQ(parseXml(sound).notWellFormed, "") << sound;
  }
}

TEST(XmlFile, SavesRootThenVersionCommentRawWithoutDeclaration) {
  TempDir dir;
  pugi::xml_document doc;
  // startXmlDocument returns the new root, ReceiveJ1939, and takes the text that ends up as the
  // trailing comment.
  pugi::xml_node root = startXmlDocument(doc, "ReceiveJ1939", "SW_VERSION = 1.402");
  pugi::xml_node row = root.append_child("row");
  row.append_attribute("PGN") = "0xF004";
  row.append_attribute("Mnemonic") = " Motor <1> & \"2\" \xC3\xA9 ";
  const fs::path p = dir.path() / "J1939_Receive.xml";
  ASSERT_TRUE(saveXmlFile(p, doc));
  // The expected bytes have no declaration and no indentation, with the root first and the version
  // comment after it. In the attribute "<", "&" and the double quote are escaped, while ">" and
  // the UTF-8 letter are written raw.
  EXPECT_EQ(*readFileBytes(p),
            "<ReceiveJ1939><row PGN=\"0xF004\" Mnemonic=\" Motor &lt;1> &amp; &quot;2&quot; "
            "\xC3\xA9 \"/></ReceiveJ1939><!--SW_VERSION = 1.402-->");
  // What we write reads back cell for cell, blanks included.
  XmlFile back = loadXmlFile(p);
  ASSERT_TRUE(back.ok());
  // The leading and trailing blanks of the value survive the round trip.
  EXPECT_STREQ(back.root().first_child().attribute("Mnemonic").value(), " Motor <1> & \"2\" \xC3\xA9 ");
  // Only the saved file is left in the folder, so the save removed whatever temporary file it
  // used.
  EXPECT_EQ(std::distance(dir.begin(), dir.end()), 1) << "no temporary file left behind";
}

TEST(XmlFile, ChildTextTellsMissingFromEmpty) {
  XmlFile f = parseXml("<r><a>x</a><b/></r>");
  EXPECT_EQ(childText(f.root(), "a"), "x");
  EXPECT_EQ(childText(f.root(), "b"), "");
  // An absent child gives no value, while an empty element gives "", so a caller can tell the two
  // apart.
  EXPECT_FALSE(childText(f.root(), "c").has_value());
}

// An element's value is all of its text: a comment or processing instruction
// between the pieces is skipped, never the end of the value.
TEST(XmlFile, ChildTextJoinsEveryPieceOfText) {
  // The joining must hold in both text modes.
  for (XmlTexts texts : {XmlTexts::Normalised, XmlTexts::Exact}) {
    XmlFile f = parseXml("<r><a>3<!--c-->0</a><b>1<?pi x?>2<![CDATA[3]]>4</b><c><!--only--></c></r>", texts);
    EXPECT_EQ(childText(f.root(), "a"), "30");
    EXPECT_EQ(childText(f.root(), "b"), "1234");
    EXPECT_EQ(childText(f.root(), "c"), "");
  }
}

// A file beyond what any editor writes is refused before it is read.
TEST(XmlFile, ProjectFileLargerThanTheLimitIsNotRead) {
  TempDir dir;
  const fs::path big = dir.path() / "J1939_Receive.xml";
  std::ofstream(big) << "<T/>";
  // The sparse 1 GiB file costs no disk space. Its refusal shows the size is checked before any
  // byte is read: 1073741824 exceeds 33554432.
  fs::resize_file(big, std::uintmax_t{1} << 30);  // sparse: nothing is written
  XmlFile f = loadXmlFile(big);
  EXPECT_EQ(f.status, XmlFile::Status::Unreadable);
  EXPECT_EQ(f.error, "it is 1073741824 bytes, more than 33554432 (32 MiB, the largest project file the program reads)");
  fs::resize_file(big, kMaxProjectFileBytes + 1);
  EXPECT_EQ(loadXmlFile(big).status, XmlFile::Status::Unreadable);
  // The limit itself is allowed and one byte more is not, so kMaxProjectFileBytes is the largest
  // size accepted.
  EXPECT_EQ(projectFileSizeProblem(kMaxProjectFileBytes), "");
  EXPECT_NE(projectFileSizeProblem(kMaxProjectFileBytes + 1), "");
}

// A document holding a character no XML file can hold is not written: the
// file would not read back.
TEST(XmlFile, SavingRefusesWhatTheFileCouldNotHold) {
  TempDir dir;
  struct Case {
    std::string mnemonic;
    // An empty says means the save must succeed.
    const char* says;
  } cases[] = {
      {"pump\x01", "row 2, attribute \"Mnemonic\" holds the control character 0x01, which XML does not allow"},
      {std::string("a\0b", 3), ""},  // pugixml ends a value at NUL: what is written reads back
      {"caf\xE9", "row 2, attribute \"Mnemonic\" holds the byte 0xE9, which is not UTF-8 text"},
  };
  for (const Case& c : cases) {
    pugi::xml_document doc;
    pugi::xml_node root = startXmlDocument(doc, "T", "SW_VERSION = 1.402");
    // A valid first row makes the bad value sit in row 2, which is the row the messages name.
    root.append_child("row").append_attribute("Mnemonic") = "ok";
    root.append_child("row").append_attribute("Mnemonic") = c.mnemonic.c_str();
    // &c - cases is the case's index, so each case writes its own file: 0.xml, 1.xml and 2.xml.
    const fs::path p = dir.path() / (std::to_string(&c - cases) + ".xml");
    const IoResult r = saveXmlFile(p, doc);
    if (*c.says == 0) {
      EXPECT_TRUE(r) << r.message;
      continue;
    }
    EXPECT_FALSE(r);
    EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    // A refused save creates no file at all.
    EXPECT_FALSE(fs::exists(p));
  }
  pugi::xml_document settings;
  // A settings element holds text rather than attributes, so the message names the element instead
  // of a row.
  startXmlDocument(settings, "Par_Gen", "SW_VERSION = 1.402").append_child("Name").text() = "x\x1B";
  const IoResult r = saveXmlFile(dir.path() / "ParGen.xml", settings);
  EXPECT_NE(r.message.find("the element \"Name\" holds the control character 0x1B"), std::string::npos) << r.message;
}

}  // namespace
