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
    EXPECT_EQ(f.root().child("A").text().get() == std::string("1"),
              c.rootType == pugi::node_element);
  }
}

TEST(XmlFile, MissingAndMalformedFilesAreTold) {
  TempDir dir;
  EXPECT_EQ(loadXmlFile(dir.path() / "none.xml").status, XmlFile::Status::Missing);
  std::ofstream(dir.path() / "bad.xml") << "<root><row a=\"1\"></root>";
  XmlFile bad = loadXmlFile(dir.path() / "bad.xml");
  EXPECT_EQ(bad.status, XmlFile::Status::Malformed);
  EXPECT_NE(bad.error.find("offset"), std::string::npos);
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
  EXPECT_STREQ(back.root().first_child().attribute("Mnemonic").value(),
               " Motor <1> & \"2\" \xC3\xA9 ");
  EXPECT_EQ(std::distance(dir.begin(), dir.end()), 1) << "no temporary file left behind";
}

TEST(XmlFile, ChildTextTellsMissingFromEmpty) {
  XmlFile f = parseXml("<r><a>x</a><b/></r>");
  EXPECT_EQ(childText(f.root(), "a"), "x");
  EXPECT_EQ(childText(f.root(), "b"), "");
  EXPECT_FALSE(childText(f.root(), "c").has_value());
}

}  // namespace
