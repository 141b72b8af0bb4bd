// vd4625 page 13 and vd4625 document --html: the page with the documentation
// in its browser, the same documentation from the page and without it; each
// run judged by its exit status, its standard output and its standard
// error. No browser is found here (an empty PATH), so nothing is printed,
// or one that writes nothing.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "host/session/exit_status.h"
#include "tests/host/cli/cli_driver.h"

namespace dtm::testing {
namespace {

namespace status = host::exit_status;

constexpr const char* kReleased =
    "[frame] CommunicationReleased(VD4625)\n[frame] PreparedToRelease(VD4625)\n";

std::vector<std::string> Matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> out;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
    out.push_back((*it)[1]);
  }
  return out;
}

// The document a static page carries in its browser's frame, its
// references resolved; "" when it carries none.
std::string SrcDoc(const std::string& html) {
  const std::string start = "srcdoc=\"";
  const std::size_t from = html.find(start);
  if (from == std::string::npos) return {};
  const std::size_t to = html.find('"', from + start.size());
  std::string text = html.substr(from + start.size(), to - from - start.size());
  std::string out;
  static const std::pair<const char*, char> kReferences[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&amp;", '&'}};
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [reference, c] : kReferences) {
      if (text.compare(i, std::strlen(reference), reference) == 0) {
        out += c;
        i += std::strlen(reference);
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

constexpr const char* kUnavailable =
    "Printing is not available on this machine: no Chromium browser is installed to print or preview with.";

class PrintCommand : public ::testing::Test {
 protected:
  CliRun Run(const std::vector<std::string>& args) {
    return RunCli(args, folder_, {}, {{"PATH", std::string()}});
  }
  std::string File(const std::string& name) const { return (folder_.Path() / name).string(); }
  TempFolder folder_;
};

TEST_F(PrintCommand, ThePageWritesTheDocumentationInItsLanguage) {
  struct Case {
    const char* lang;
    std::vector<std::string> title, groups;
  };
  const Case cases[] = {
      {"en", {"Device documentation"}, {"Offline parameters", "Online parameters", "Device status"}},
      {"de", {"Gerätedokumentation"}, {"Offline-Parameter", "Online-Parameter", "Gerätestatus"}},
  };
  const std::vector<std::string> headlines[] = {{"Documentation"}, {"Dokumentation"}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.lang);
    const std::string html = File(std::string("doc_") + c.lang + ".html");
    const CliRun run = Run({"page", "13", "--lang", c.lang, "--html", html});
    EXPECT_EQ(run.status, status::kOk);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Page 13 ctlPrint (VD4625FDT.ctlPrint)");
    // The text names the browser, the document's title and its outline.
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("Browser wwwPrint \"" + c.title[0] +
                                                      " - VD4625\": .*/DTM[0-9A-F]{4}\\.TMP")))
        << lines[2];
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.begin() + 7),
              (std::vector<std::string>{"  " + c.title[0], "    " + c.groups[0], "    " + c.groups[1],
                                        "    " + c.groups[2]}));
    EXPECT_EQ(run.err, kReleased);
    // The file is the page, with the document in its browser's frame.
    const std::string page = ReadText(html);
    EXPECT_EQ(Matches(page, "<h1>([^<]*)</h1>"), headlines[i]);
    EXPECT_EQ(Matches(page, "<iframe sandbox=\"\" referrerpolicy=\"no-referrer\" title=\"([^\"]*)\""),
              std::vector<std::string>{c.title[0] + " - VD4625"});
    const std::string text = SrcDoc(page);
    EXPECT_EQ(Matches(text, "<h1>([^<]*)</h1>"), c.title);
    EXPECT_EQ(Matches(text, "<h2>([^<]*)</h2>"), c.groups);
    EXPECT_FALSE(std::filesystem::exists(File(std::string("doc_") + c.lang + ".pdf")));
  }
}

TEST_F(PrintCommand, TheDocumentCommandGivesTheSameHtmlWithoutThePage) {
  const CliRun from_page = Run({"page", "13", "--html", File("page.html")});
  ASSERT_EQ(from_page.status, status::kOk);
  const CliRun run = Run({"document", "--html", File("doc.html")});
  EXPECT_EQ(run.status, status::kOk);
  EXPECT_TRUE(run.out.starts_with("<?xml")) << run.out.substr(0, 80);
  EXPECT_EQ(run.err, kReleased);
  EXPECT_EQ(ReadText(File("doc.html")), SrcDoc(ReadText(File("page.html"))));
}

// A set holding values that are no finite numbers is documented with the
// words the pages show for them, in either language, and no error text.
TEST_F(PrintCommand, NonFiniteValuesAreDocumentedInThePagesWords) {
  const std::string set = File("nonfinite.xml");
  WriteText(set,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PropertyBag version=\"1\" "
            "library=\"VD4625FDT\" deviceType=\"165/70\" format=\"1\">"
            "<Entry name=\"SC128Tr2/Par1\" type=\"Single\" value=\"nan\"/>"
            "<Entry name=\"SC128Tr13/Par2\" type=\"Single\" value=\"inf\"/>"
            "<Entry name=\"SC136/TotTravel\" type=\"Single\" value=\"-inf\"/></PropertyBag>\n");
  for (const char* lang : {"en", "de"}) {
    SCOPED_TRACE(lang);
    const std::string html = File(std::string("page_") + lang + ".html");
    const CliRun page = Run({"page", "13", "--lang", lang, "--load", set, "--html", html});
    EXPECT_EQ(page.status, status::kOk);
    EXPECT_EQ(page.err, kReleased);
    EXPECT_EQ(Matches(SrcDoc(ReadText(html)), "<td class=\"value\">(NaN|-?Inf)</td>"),
              (std::vector<std::string>{"Inf", "NaN", "-Inf"}));

    const CliRun document = Run({"document", "--lang", lang, "--load", set});
    EXPECT_EQ(document.status, status::kOk);
    EXPECT_EQ(document.err, kReleased);
    EXPECT_EQ(Matches(document.out, "fdt:display=\"((NaN|-?Inf)[^\"]*)\""),
              (std::vector<std::string>{"Inf", "NaN [mm]"}));
  }
}

TEST_F(PrintCommand, WithoutABrowserTheButtonsSayWhatTheyCannotDo) {
  struct Case {
    const char* button;
    std::string box;  // as the text output shows it
    const char* answer;  // the box's default button
  };
  const Case cases[] = {
      {"cmdPreview", "The browser does not support this action.", "OK"},
      {"cmdPageSetup", "The browser does not support this action.", "OK"},
      {"cmdPrint", "The document will be opened in the system's web browser. Please print it from there.",
       "Cancel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const std::string html = File(std::string(c.button) + ".html");
    const CliRun run = Run({"page", "13", "--do", std::string("click ") + c.button, "--html", html});
    EXPECT_EQ(run.status, status::kOk);
    EXPECT_NE(run.out.find(c.box), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("PDF:"), std::string::npos) << run.out;
    // The page's box, then why: no engine to print with on this machine.
    EXPECT_EQ(run.err, "[box] " + c.box + " -> " + c.answer + "\nvd4625 page: " + kUnavailable + "\n" + kReleased);
    // The buttons that would preview and print say so as their tooltips.
    EXPECT_EQ(Matches(ReadText(html), "<button type=\"button\" data-name=\"(cmd\\w+)\"[^>]*title=\"" +
                                          std::string(kUnavailable) + "\""),
              (std::vector<std::string>{"cmdPreview", "cmdPrint"}));
  }
}

TEST_F(PrintCommand, TheNoticeAndTooltipFollowTheLanguage) {
  const std::string html = File("de.html");
  const CliRun run = Run({"page", "13", "--lang", "en", "--do", "language de", "--do", "click cmdPreview",
                          "--html", html});
  EXPECT_EQ(run.status, status::kOk);
  const std::string german =
      "Drucken ist auf diesem Rechner nicht verfügbar: Es ist kein Chromium-Browser installiert, mit dem "
      "gedruckt oder die Seitenansicht erstellt werden kann.";
  EXPECT_NE(run.out.find("Browser wwwPrint \"Gerätedokumentation - VD4625\""), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "[box] Diese Aktion wird vom Browser nicht unterstützt. -> OK\nvd4625 page: " + german +
                         "\n" + kReleased);
  EXPECT_EQ(Occurrences(ReadText(html), "title=\"" + german + "\""), 2u);
}

// A browser that ends without writing anything: the print is not there,
// and the run says so and fails.
TEST_F(PrintCommand, ABrowserThatWritesNoPdfFailsTheRun) {
  const std::filesystem::path bin = folder_.Path() / "bin";
  std::filesystem::create_directory(bin);
  WriteText(bin / "chromium", "#!/bin/sh\nexit 1\n");
  std::filesystem::permissions(bin / "chromium", std::filesystem::perms::owner_all);
  const std::string html = File("failed.html");
  const CliRun run = RunCli({"page", "13", "--do", "click cmdPrint", "--html", html}, folder_, {},
                            {{"PATH", bin.string()}});
  EXPECT_EQ(run.status, status::kError);
  EXPECT_EQ(run.out.find("PDF:"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "vd4625 page: the browser wrote no PDF or preview\n" + std::string(kReleased));
  EXPECT_FALSE(std::filesystem::exists(File("failed.pdf")));
}

}  // namespace
}  // namespace dtm::testing
