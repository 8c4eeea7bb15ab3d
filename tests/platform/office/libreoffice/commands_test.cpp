// What the backend sends to the office: each builder against a table of cases.
#include "platform/office/libreoffice/commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <expat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <string_view>

#include "platform/office/settings.h"
#include "support/temp_dir.h"

namespace edorix::platform::office {

// Readable properties in test failures.
void PrintTo(const Property& property, std::ostream* out) {
  *out << property.name << '=';
  std::visit(
      [out](const auto& value) {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, bool>)
          *out << (value ? "true" : "false");
        else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::int16_t>)
          *out << "(short)" << value;
        else
          *out << '"' << value << '"';
      },
      property.value);
}

namespace {

using ::testing::ElementsAreArray;
namespace fs = std::filesystem;

struct CommandLineCase {
  const char* what;
  OfficeLaunch launch;
  std::vector<std::string> argv;
};

TEST(OfficeCommandLine, HiddenAndVisibleOfficesOnTheirProfilesAndPipes) {
  const CommandLineCase cases[] = {
      {"hidden office",
       {"/usr/lib/libreoffice/program", "/home/u/.cache/Tarnwellsoft/edorixoffice/hidden-0",
        "edorix_hidden_42_7", false},
       {"/usr/lib/libreoffice/program/soffice.bin", "--headless", "--invisible", "--nologo",
        "--norestore", "--nodefault", "--nolockcheck",
        "-env:UserInstallation=file:///home/u/.cache/Tarnwellsoft/edorixoffice/hidden-0",
        "--accept=pipe,name=edorix_hidden_42_7;urp;StarOffice.ComponentContext"}},
      {"visible office: the start script, with windows",
       {"/opt/lo/program", "/home/u/.cache/Tarnwellsoft/edorixoffice/visible", "edorix_visible_9",
        true},
       {"/opt/lo/program/soffice", "--nologo", "--norestore",
        "-env:UserInstallation=file:///home/u/.cache/Tarnwellsoft/edorixoffice/visible",
        "--accept=pipe,name=edorix_visible_9;urp;StarOffice.ComponentContext"}},
      {"profile path with a blank, non-ASCII letters and URL characters: escaped, not quoted",
       {"/usr/lib/libreoffice/program", "/home/用户/my profile#1%;x", "p", false},
       {"/usr/lib/libreoffice/program/soffice.bin", "--headless", "--invisible", "--nologo",
        "--norestore", "--nodefault", "--nolockcheck",
        "-env:UserInstallation=file:///home/%E7%94%A8%E6%88%B7/my%20profile%231%25%3Bx",
        "--accept=pipe,name=p;urp;StarOffice.ComponentContext"}},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(officeCommandLine(c.launch), ElementsAreArray(c.argv)) << c.what;
  }
  EXPECT_EQ(pipeConnection("edorix_hidden_1"), "pipe,name=edorix_hidden_1");
  EXPECT_EQ(pipeSocketPath("edorix_hidden_1", 1000), "/tmp/OSL_PIPE_1000_edorix_hidden_1");
  // As an office on these profiles named its socket (bytes below 16 with one digit).
  EXPECT_EQ(singleOfficePipeName("file:///tmp/explore/ipcprof/hidden-0"),
            "SingleOfficeIPC_a468d2fa739588cdff67d9678821f2ff");
  EXPECT_EQ(singleOfficePipeName("file:///tmp/explore/ipc2/hidden-0"),
            "SingleOfficeIPC_f32c9a67efe59e3c99fdb263aa447");
}

TEST(OfficeEnvironment, AsksForHugePagesAndKeepsWhatTheUserSet) {
  const struct {
    const char* what;
    std::vector<std::string> parent;
    std::vector<std::string> office;
  } cases[] = {
      {"no tunables: added",
       {"HOME=/home/u", "LANG=C.UTF-8"},
       {"HOME=/home/u", "LANG=C.UTF-8", "GLIBC_TUNABLES=glibc.malloc.hugetlb=1"}},
      {"the user's tunables: extended",
       {"GLIBC_TUNABLES=glibc.malloc.arena_max=2", "HOME=/home/u"},
       {"GLIBC_TUNABLES=glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1", "HOME=/home/u"}},
      {"empty tunables: filled", {"GLIBC_TUNABLES="}, {"GLIBC_TUNABLES=glibc.malloc.hugetlb=1"}},
      {"the user's own choice of huge pages: kept",
       {"GLIBC_TUNABLES=glibc.malloc.hugetlb=0"},
       {"GLIBC_TUNABLES=glibc.malloc.hugetlb=0"}},
      {"a variable that only ends in the name: not taken for it",
       {"MY_GLIBC_TUNABLES=x"},
       {"MY_GLIBC_TUNABLES=x", "GLIBC_TUNABLES=glibc.malloc.hugetlb=1"}},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(hiddenOfficeEnvironment(c.parent), ElementsAreArray(c.office)) << c.what;
  }
}

// The pairs "--option SOURCE DEST" of a bubblewrap command line, as "option SOURCE DEST".
std::vector<std::string> bindings(const std::vector<std::string>& argv) {
  std::vector<std::string> found;
  for (std::size_t i = 0; i + 2 < argv.size(); ++i) {
    if (argv[i] == "--") break;
    if (argv[i].starts_with("--") && argv[i].find("bind") != std::string::npos)
      found.push_back(argv[i].substr(2) + " " + argv[i + 1] + " " + argv[i + 2]);
  }
  return found;
}

// The jail holds the system's programs read-only, the office's profile, a private /tmp and
// the print scheduler's socket; nothing of the user's home but the printer choices, no
// network, and the office's own arguments go through untouched.
TEST(OfficeJail, HoldsTheOfficeItsProfileAndPrintingOnly) {
  const std::vector<std::string> office = {"/usr/lib/libreoffice/program/soffice.bin", "--headless",
                                           "-env:UserInstallation=file:///home/u/p"};
  const JailLaunch jail{.jailProgram = "/usr/bin/bwrap",
                        .programFolder = "/usr/lib/libreoffice/program",
                        .profileFolder = "/home/u/.cache/Tarnwellsoft/edorixoffice/hidden-0",
                        .temporaryBytes = 1 << 30,
                        .sockets = {"/run/cups/cups.sock"},
                        .readOnly = {"/home/u/.cups"},
                        .infoFd = 3};
  const auto argv = jailCommandLine(jail, office);
  ASSERT_GE(argv.size(), office.size() + 2);
  EXPECT_EQ(argv.front(), "/usr/bin/bwrap");
  EXPECT_THAT(std::vector<std::string>(argv.end() - office.size() - 1, argv.end()),
              ElementsAreArray([&] {
                std::vector<std::string> tail = {"--"};
                tail.insert(tail.end(), office.begin(), office.end());
                return tail;
              }()));
  EXPECT_THAT(argv, ::testing::Contains("--unshare-all"));  // the network among them
  EXPECT_THAT(argv, ::testing::Contains("--die-with-parent"));
  const auto bound = bindings(argv);
  EXPECT_THAT(bound, ::testing::Contains("ro-bind /usr /usr"));
  EXPECT_THAT(bound, ::testing::Contains("ro-bind-try /etc/papersize /etc/papersize"));
  EXPECT_THAT(bound, ::testing::Contains("bind " + jail.profileFolder + " " + jail.profileFolder));
  EXPECT_THAT(bound, ::testing::Contains("bind /run/cups/cups.sock /run/cups/cups.sock"));
  EXPECT_THAT(bound, ::testing::Contains("ro-bind-try /home/u/.cups /home/u/.cups"));
  for (const auto& binding : bound) {
    EXPECT_FALSE(binding.starts_with("bind") &&
                 binding != "bind " + jail.profileFolder + " " + jail.profileFolder &&
                 binding != "bind /run/cups/cups.sock /run/cups/cups.sock")
        << "written to outside the profile: " << binding;
    EXPECT_EQ(binding.find(" /home/u "), std::string::npos) << "the whole home: " << binding;
    EXPECT_EQ(binding.find(" / "), std::string::npos) << "the whole machine: " << binding;
  }
  const auto size = std::find(argv.begin(), argv.end(), "--size");
  ASSERT_NE(size, argv.end());
  EXPECT_EQ(*(size + 1), std::to_string(1 << 30));
  EXPECT_EQ(*(size + 2), "--tmpfs");
  EXPECT_EQ(*(size + 3), "/tmp");

  // An office installed in /opt brings its installation, read-only.
  JailLaunch opt = jail;
  opt.programFolder = "/opt/lo/program";
  EXPECT_THAT(bindings(jailCommandLine(opt, office)),
              ::testing::Contains("ro-bind /opt/lo/program/.. /opt/lo/program/.."));
}

TEST(OfficeJail, PassesOnlyWhatTheOfficeNeedsOfTheEnvironment) {
  const std::vector<std::string> parent = {"HOME=/home/u",
                                           "LANG=zh_CN.UTF-8",
                                           "LC_TIME=C",
                                           "PAPERSIZE=a4",
                                           "TZ=Asia/Shanghai",
                                           "CUPS_SERVER=/s/c.sock",
                                           "AWS_SECRET_ACCESS_KEY=hush",
                                           "http_proxy=http://p",
                                           "TMPDIR=/home/u/tmp",
                                           "PATH=/home/u/bin:/usr/bin",
                                           "SAL_USE_VCLPLUGIN=svp"};
  EXPECT_THAT(jailedEnvironment(parent),
              ElementsAreArray({"HOME=/home/u", "LANG=zh_CN.UTF-8", "LC_TIME=C", "PAPERSIZE=a4",
                                "TZ=Asia/Shanghai", "CUPS_SERVER=/s/c.sock",
                                "SAL_USE_VCLPLUGIN=svp", "GLIBC_TUNABLES=glibc.malloc.hugetlb=1",
                                "TMPDIR=/tmp", "PATH=/usr/bin:/bin"}));
  EXPECT_EQ(jailedPipeSocketPath("edorix_hidden_1"), "/tmp/OSL_PIPE_edorix_hidden_1");
}

TEST(OfficeMemory, TheLimitFollowsTheMachineAndTheSettingSizes) {
  constexpr std::uint64_t GiB = std::uint64_t{1} << 30;
  // Three quarters of the machine among the offices, between 1 and 4 GiB.
  EXPECT_EQ(OfficeSettings::defaultMemoryLimit(24 * GiB, 1), 4 * GiB);
  EXPECT_EQ(OfficeSettings::defaultMemoryLimit(24 * GiB, 6), 3 * GiB);
  EXPECT_EQ(OfficeSettings::defaultMemoryLimit(4 * GiB, 6), 1 * GiB);
  EXPECT_EQ(OfficeSettings::defaultMemoryLimit(8 * GiB, 0), 4 * GiB);
  const std::map<std::string, std::optional<std::uint64_t>> sizes = {
      {"1500", 1500ull << 20},
      {"1500M", 1500ull << 20},
      {"6G", 6 * GiB},
      {"2g", 2 * GiB},
      {"512K", 512ull << 10},
      {"0", std::nullopt},
      {"", std::nullopt},
      {"2T", std::nullopt},
      {"-1G", std::nullopt},
      {"1.5G", std::nullopt},
      {"99999999999999999999", std::nullopt}};
  for (const auto& [text, bytes] : sizes) {
    EXPECT_EQ(OfficeSettings::parseMemorySize(text), bytes) << '"' << text << '"';
  }
}

// The value of the property `name` in `list`; nothing when it is not there, and a
// failure when it is there more than once (the office would take either).
std::optional<PropertyValue> valueOf(const PropertyList& list, const std::string& name) {
  std::optional<PropertyValue> found;
  for (const Property& property : list) {
    if (property.name != name) continue;
    EXPECT_FALSE(found) << name << " is given twice";
    found = property.value;
  }
  return found;
}

TEST(OfficeProperties, LoadsAreHiddenUnlessVisibleWithoutLinkUpdatesOrMacros) {
  for (const bool visible : {false, true}) {
    const PropertyList load = loadProperties(visible);
    EXPECT_EQ(valueOf(load, "Hidden"), PropertyValue(!visible)) << visible;
    // The office's UpdateDocMode::NO_UPDATE and MacroExecMode::NEVER_EXECUTE (the
    // backend checks these numbers against the office's headers when it compiles).
    EXPECT_EQ(valueOf(load, "UpdateDocMode"), PropertyValue(std::int16_t{0})) << visible;
    EXPECT_EQ(valueOf(load, "MacroExecMode"), PropertyValue(std::int16_t{0})) << visible;
  }
}

TEST(OfficeProperties, PrintsPassCopiesAndCollationOnlyWhenGivenAndAlwaysWait) {
  for (const std::optional<int> copies :
       {std::optional<int>(), std::optional<int>(1), std::optional<int>(999)}) {
    for (const std::optional<bool> collate :
         {std::optional<bool>(), std::optional<bool>(false), std::optional<bool>(true)}) {
      const PropertyList print = printProperties({copies, collate});
      EXPECT_EQ(valueOf(print, "Wait"), PropertyValue(true));
      using Expected = std::optional<PropertyValue>;
      EXPECT_EQ(valueOf(print, "CopyCount"),
                copies ? Expected(static_cast<std::int16_t>(*copies)) : std::nullopt);
      EXPECT_EQ(valueOf(print, "Collate"), collate ? Expected(*collate) : std::nullopt);
      EXPECT_EQ(print.size(), 1u + copies.has_value() + collate.has_value()) << "nothing else";
    }
  }
}

// The office's configuration as its registry files hold it: for every property the path
// of its node ("/org.openoffice.Office.Impress/Print/Other/HiddenPage"), its declared type
// in a schema and its first value in the data ("/org.openoffice.TypeDetection.Filter/
// Filters/calc_pdf_Export/DocumentService").
class OfficeRegistry {
 public:
  struct Entry {
    std::string type;
    std::string value;
  };

  // Reads every .xcd file of the office's share/registry folder; empty when there is none.
  static std::map<std::string, Entry> read() {
    OfficeRegistry registry;
    const fs::path folder = fs::path(OfficeSettings::defaultProgramFolder()) / "../share/registry";
    std::error_code ec;
    for (const auto& file : fs::directory_iterator(folder, ec)) {
      if (file.path().extension() == ".xcd") registry.parse(edorix::test::readFile(file.path()));
    }
    return std::move(registry.m_entries);
  }

 private:
  void parse(const std::string& xml) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &OfficeRegistry::onStart, &OfficeRegistry::onEnd);
    XML_SetCharacterDataHandler(parser, &OfficeRegistry::onText);
    EXPECT_EQ(XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1), XML_STATUS_OK);
    XML_ParserFree(parser);
    m_path.clear();
  }
  static std::string attribute(const XML_Char** attributes, std::string_view name) {
    for (int i = 0; attributes[i]; i += 2) {
      if (attributes[i] == name) return attributes[i + 1];
    }
    return {};
  }
  static void XMLCALL onStart(void* user, const XML_Char* element, const XML_Char** attributes) {
    auto& self = *static_cast<OfficeRegistry*>(user);
    const std::string_view tag = element;
    std::string segment = attribute(attributes, "oor:name");
    if (tag == "oor:component-schema" || tag == "oor:component-data") {
      segment = attribute(attributes, "oor:package") + "." + segment;
    }
    const std::string parent = self.m_path.empty() ? std::string() : self.m_path.back();
    self.m_path.push_back(segment.empty() ? parent : parent + "/" + segment);
    if (tag == "prop") self.m_entries[self.m_path.back()].type = attribute(attributes, "oor:type");
    self.m_inValue = tag == "value";
  }
  static void XMLCALL onEnd(void* user, const XML_Char*) {
    auto& self = *static_cast<OfficeRegistry*>(user);
    self.m_path.pop_back();
    self.m_inValue = false;
  }
  static void XMLCALL onText(void* user, const XML_Char* text, int length) {
    auto& self = *static_cast<OfficeRegistry*>(user);
    if (!self.m_inValue) return;
    Entry& entry = self.m_entries[self.m_path.back()];
    if (entry.value.empty() || self.m_valueOf == self.m_path.back()) {
      entry.value.append(text, static_cast<std::size_t>(length));
      self.m_valueOf = self.m_path.back();
    }
  }

  std::vector<std::string> m_path;
  std::map<std::string, Entry> m_entries;
  bool m_inValue = false;
  std::string m_valueOf;  // the entry whose first value is being read
};

// Each kind's export goes through a filter the installed office has: one that exports
// PDF files from documents of that kind.
TEST(OfficeProperties, EachKindExportsThroughThePdfFilterOfItsDocuments) {
  const auto registry = OfficeRegistry::read();
  if (registry.empty())
    GTEST_SKIP() << "no office configuration below " << OfficeSettings::defaultProgramFolder();
  const std::pair<AutomationKind, const char*> cases[] = {
      {AutomationKind::Excel, "com.sun.star.sheet.SpreadsheetDocument"},
      {AutomationKind::Word, "com.sun.star.text.TextDocument"},
      {AutomationKind::PowerPoint, "com.sun.star.presentation.PresentationDocument"},
  };
  for (const auto& [kind, service] : cases) {
    const auto filter = valueOf(pdfExportProperties(kind), "FilterName");
    ASSERT_TRUE(filter && std::holds_alternative<std::string>(*filter)) << service;
    const std::string node =
        "/org.openoffice.TypeDetection.Filter/Filters/" + std::get<std::string>(*filter);
    const auto value = [&](const std::string& property) {
      const auto found = registry.find(node + "/" + property);
      return found == registry.end() ? std::string("<none>") : found->second.value;
    };
    EXPECT_EQ(value("DocumentService"), service) << node;
    EXPECT_EQ(value("Type"), "pdf_Portable_Document_Format") << node;
    EXPECT_NE((" " + value("Flags") + " ").find(" EXPORT "), std::string::npos) << node;
  }
  // The PDF gets no outline: its entry counts would pass for the page count.
  EXPECT_EQ(valueOf(pdfFilterData(), "ExportBookmarks"), PropertyValue(false));
}

// A presentation's print sets two flags of the office's own configuration: each is a
// boolean the office's schema has, and each follows its argument.
TEST(OfficeProperties, PresentationPrintsSetTheOfficesHiddenSlideAndFittingFlags) {
  const auto registry = OfficeRegistry::read();
  if (registry.empty())
    GTEST_SKIP() << "no office configuration below " << OfficeSettings::defaultProgramFolder();
  for (const bool hidden : {false, true}) {
    for (const bool fit : {false, true}) {
      std::map<std::string, bool> set;
      for (const ConfigurationItem& item : presentationPrintConfiguration(hidden, fit)) {
        const std::string path = item.node + "/" + item.property;
        const auto found = registry.find(path);
        ASSERT_TRUE(found != registry.end()) << path << " is no configuration of the office";
        EXPECT_EQ(found->second.type, "xs:boolean") << path;
        set[path] = item.value;
      }
      EXPECT_EQ(set, (std::map<std::string, bool>{
                         {"/org.openoffice.Office.Impress/Print/Other/HiddenPage", hidden},
                         {"/org.openoffice.Office.Impress/Print/Page/PageSize", fit}}));
    }
  }
}

}  // namespace
}  // namespace edorix::platform::office
