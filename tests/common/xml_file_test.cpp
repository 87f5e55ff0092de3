#include "common/xml_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "temp_dir.hpp"

namespace fs = std::filesystem;
using namespace tessaro;

namespace {

TEST(XmlFile, FirstNodeIsTheRootWhateverItIs) {
  struct Case {
    const char* text;
    pugi::xml_node_type rootType;
  } cases[] = {
      {"<Par_Gen><A>1</A></Par_Gen>", pugi::node_element},
      {"<?xml version=\"1.0\"?><Par_Gen><A>1</A></Par_Gen>", pugi::node_declaration},
      {"<!-- c --><Par_Gen><A>1</A></Par_Gen>", pugi::node_comment},
  };
  for (const auto& c : cases) {
    XmlFile f = parseXml(c.text);
    ASSERT_TRUE(f.ok()) << c.text;
    EXPECT_EQ(f.root().type(), c.rootType) << c.text;
    // Only a leading element yields data.
    EXPECT_EQ(f.root().child("A").text().get() == std::string("1"), c.rootType == pugi::node_element);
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
    EXPECT_EQ(f.status, XmlFile::Status::Unreadable) << c.name;
    EXPECT_NE(f.error.find(c.reason), std::string::npos) << c.name << ": " << f.error;
  }
  EXPECT_NE(loadXmlFile(dir.path() / "dangling.xml").error.find("gone.xml, which does not exist"), std::string::npos);
  if (::geteuid() != 0) {  // root reads files without read permission
    std::ofstream(dir.path() / "locked.xml") << "<r/>";
    fs::permissions(dir.path() / "locked.xml", fs::perms::none);
    XmlFile f = loadXmlFile(dir.path() / "locked.xml");
    EXPECT_EQ(f.status, XmlFile::Status::Unreadable);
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
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"< in an attribute", "<T>\n<row a=\"1\"\n b=\"x<y\"/></T>", "line 3: \"<\" inside an attribute value"},
      {"bare & in an attribute", "<T><row a=\"R&D\"/></T>", "line 1: a bare \"&\""},
      {"bare & in text", "<T>\n\nfish & chips</T>", "line 3: a bare \"&\""},
      {"undefined entity", "<T>\n<row a=\"&foo;\"/></T>", "line 2: the entity &foo; is not defined"},
      {"undefined entity in text", "<T><A>&nbsp;</A></T>", "the entity &nbsp; is not defined"},
      {"reference to NUL", "<T><row a=\"&#0;\"/></T>",
       "the character reference &#0; names a character XML does not allow"},
      {"reference to a control character", "<T><A>&#x1B;</A></T>", "&#x1B; names a character XML does not allow"},
      {"reference to a surrogate", "<T><A>&#xD800;</A></T>", "&#xD800; names a character"},
      {"reference beyond Unicode", "<T><A>&#x110000;</A></T>", "&#x110000; names a character"},
      {"malformed reference", "<T><A>&#12a;</A></T>", "&#12a; is malformed"},
      {"control character in an attribute", "<T>\n<row a=\"1\x01\"/></T>", "line 2: the control character 0x01"},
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
    EXPECT_EQ(strict.error, problem) << c.name;
    XmlFile lenient = parseXml(c.text);
    if (lenient.ok()) {
      EXPECT_EQ(lenient.notWellFormed, problem) << c.name;
    }
  }
  // What the editors write and what XML allows around it.
  for (const std::string& sound : {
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
  pugi::xml_node root = startXmlDocument(doc, "ReceiveJ1939", "SW_VERSION = 1.402");
  pugi::xml_node row = root.append_child("row");
  row.append_attribute("PGN") = "0xF004";
  row.append_attribute("Mnemonic") = " Motor <1> & \"2\" \xC3\xA9 ";
  const fs::path p = dir.path() / "J1939_Receive.xml";
  ASSERT_TRUE(saveXmlFile(p, doc));
  EXPECT_EQ(*readFileBytes(p),
            "<ReceiveJ1939><row PGN=\"0xF004\" Mnemonic=\" Motor &lt;1> &amp; &quot;2&quot; "
            "\xC3\xA9 \"/></ReceiveJ1939><!--SW_VERSION = 1.402-->");
  // What we write reads back cell for cell, blanks included.
  XmlFile back = loadXmlFile(p);
  ASSERT_TRUE(back.ok());
  EXPECT_STREQ(back.root().first_child().attribute("Mnemonic").value(), " Motor <1> & \"2\" \xC3\xA9 ");
  EXPECT_EQ(std::distance(dir.begin(), dir.end()), 1) << "no temporary file left behind";
}

TEST(XmlFile, ChildTextTellsMissingFromEmpty) {
  XmlFile f = parseXml("<r><a>x</a><b/></r>");
  EXPECT_EQ(childText(f.root(), "a"), "x");
  EXPECT_EQ(childText(f.root(), "b"), "");
  EXPECT_FALSE(childText(f.root(), "c").has_value());
}

// An element's value is all of its text: a comment or processing instruction
// between the pieces is skipped, never the end of the value.
TEST(XmlFile, ChildTextJoinsEveryPieceOfText) {
  for (XmlTexts texts : {XmlTexts::Normalised, XmlTexts::Exact}) {
    XmlFile f = parseXml("<r><a>3<!--c-->0</a><b>1<?pi x?>2<![CDATA[3]]>4</b><c><!--only--></c></r>", texts);
    EXPECT_EQ(childText(f.root(), "a"), "30");
    EXPECT_EQ(childText(f.root(), "b"), "1234");
    EXPECT_EQ(childText(f.root(), "c"), "");
  }
}

}  // namespace
