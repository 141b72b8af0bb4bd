/*
 * Tests ctlDTMSearch, which searches the parameter fields of the pages attached to its functions
 * and shows a chosen hit through Navigation. The SearchControl fixture loads a German dictionary
 * into a DTMContext and calls Init with a Navigation and a list of three SearchFunction entries.
 * It then attaches two HostedPage doubles by function name and page path. Search fills the state's
 * hits in list order, SetLanguage rebuilds function texts and hits from the dictionary, and
 * ShowHit asks a hit's page for its control path. SearchOfDesignedPages attaches a DesignedPage
 * instead: a user control never opened, whose fields the search walks itself, tab by tab.
 */
#include "platform/controls/dtm_search.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/param_site.h"
#include "platform/forms/state.h"
#include "platform/forms/user_control.h"
#include "platform/runtime/context.h"
#include "tests/platform/controls/page_doubles.h"
#include "tests/testing/raised.h"
#include "tests/testing/surroundings.h"

namespace dtm::controls {
namespace {

using testing::Button;
using testing::Field;
using testing::Frame;
using testing::HostedPage;
using Hit = ctlDTMSearch::Hit;

// Function texts are looked up by the section, key and attribute a SearchFunction names.
// func_Online has no entry, so that function shows its name. The caption entries hold words such
// as "Betriebseinheit" that the search must not match, since it looks at parameter fields only.
constexpr char kGerman[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<dictionary name="DTMDictionary" language="7">
  <section name="keys">
    <entry key="ctlIdent_frmIdentOperUnit" text="Identifikation Betriebseinheit"/>
    <entry key="ctlIdent_cmdSetPollAddr" text="Kurzadresse schreiben"/>
    <entry key="ctlIdent_frmValve" text="Stellglied"/>
    <entry key="ctlIdent_TabStrip.1" text="Ident. Betriebseinheit"/>
    <entry key="ctlStartUp_frmStartUp" text="Inbetriebnahme"/>
    <entry key="key_Trend" text="Trendaufzeichnung"/>
  </section>
  <section name="DTMFunctions">
    <entry key="func_Offline" label="Offline-Parametrierung"/>
  </section>
</dictionary>)";

// Holds the offline function and the trend key in English, for the language change; it has no
// caption entries for the page's controls.
constexpr char kEnglish[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<dictionary name="DTMDictionary" language="9">
  <section name="keys">
    <entry key="ctlIdent_cmdSetPollAddr" text="Write polling address"/>
    <entry key="key_Trend" text="Trend recording"/>
  </section>
  <section name="DTMFunctions">
    <entry key="func_Offline" label="Offline parameterization"/>
  </section>
</dictionary>)";

// Rows are copied into shared SearchFunction objects and added under their names. List order gives
// the order of the state's functions, and At counts from 1, so Trend is At(3).
std::shared_ptr<Collection> FunctionList() {
  auto list = std::make_shared<Collection>();
  const SearchFunction rows[] = {
      {"fdtOfflineParameterize", "DTMFunctions", "func_Offline", "label"},
      {"fdtOnlineParameterize", "DTMFunctions", "func_Online", "label"},
      {"Trend", "keys", "key_Trend", "text"},
  };
  for (const SearchFunction& row : rows) {
    auto function = std::make_shared<SearchFunction>(row.Name(), row.Section(), row.Key(),
                                                     row.Attribute());
    list->Add(function, function->Name());
  }
  return list;
}

class SearchControl : public ::testing::Test, protected dtm::testing::FakeSurroundings {
 protected:
  // The dictionary is loaded before Init, and the state's function texts are German right after
  // construction. Each page path given to AttachPage heads the control paths of that page's hits:
  // the field with index 0 on ident_ becomes "ctlOffline.ctlIdent.ctlParameter(0)".
  SearchControl() {
    EXPECT_TRUE(context_->Dictionary().LoadXml(kGerman));
    search_.Init(context_, navigation_, FunctionList());
    search_.AttachPage("fdtOfflineParameterize", "ctlOffline.ctlIdent", ident_);
    search_.AttachPage("fdtOnlineParameterize", "ctlStartUp", startup_);
  }

  // Members are built after the base classes, so services_ of FakeSurroundings already exists
  // here.
  std::shared_ptr<runtime::DTMContext> context_ =
      std::make_shared<runtime::DTMContext>(services_);
  std::shared_ptr<Navigation> navigation_ = std::make_shared<Navigation>();
  // Of these controls only the two Fields, with indices 0 and 20, are parameters; each takes an
  // index, an element path and a label. The frames, the button and the tab strip have caption
  // entries in kGerman.
  std::shared_ptr<HostedPage> ident_ = std::make_shared<HostedPage>(
      "ctlIdent", *navigation_,
      forms::Controls{Frame("frmIdentOperUnit"), Button("cmdSetPollAddr"),
                      std::make_shared<Field>(0, "~/Address", "Kurzadresse"),
                      std::make_shared<Field>(20, "UC000/ManuId", "Hersteller"),
                      std::make_shared<forms::TabStrip>(
                          "TabStrip", std::vector<forms::TabStrip::Tab>{{"a", "A"}, {"b", "B"}}),
                      Frame("frmValve")});
  std::shared_ptr<HostedPage> startup_ = std::make_shared<HostedPage>(
      "ctlStartUp", *navigation_,
      forms::Controls{Frame("frmStartUp"),
                      std::make_shared<Field>(2, "SC128Tr2/Par2", "Nennhub")});
  // Declared last, the control is destroyed first, before the pages and the Navigation it was
  // given.
  ctlDTMSearch search_;
};

// An empty bag leaves every design property at its default. Ten combo items exist, comboitem0 to
// comboitem9; comboitem10 raises error 438.
TEST_F(SearchControl, DesignPropertiesHaveTheLayoutsDefaults) {
  ctlDTMSearch fresh;
  com::MemoryPropertyBag empty;
  fresh.ReadProperties(empty);
  EXPECT_EQ(fresh.GetProperty("wtype"), com::Variant(1250.0f));
  EXPECT_EQ(fresh.GetProperty("wplace"), com::Variant(1350.0f));
  EXPECT_EQ(fresh.GetProperty("wlabel"), com::Variant(1650.0f));
  EXPECT_EQ(fresh.GetProperty("wtooltip"), com::Variant(1350.0f));
  EXPECT_EQ(fresh.GetProperty("whelp"), com::Variant(1350.0f));
  EXPECT_EQ(fresh.GetProperty("wenum"), com::Variant(1350.0f));
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(fresh.GetProperty("comboitem" + std::to_string(i)), com::Variant("")) << i;
  }
  EXPECT_EQ(dtm::testing::ErrorOf([&] { fresh.GetProperty("comboitem10"); }), 438);
}

// The two-argument read passes whether or not wtype was written, so it checks the value, not that
// the default was stored.
TEST_F(SearchControl, DesignPropertiesGoThroughTheBag) {
  com::MemoryPropertyBag bag;
  bag.WriteProperty("wlabel", com::Variant(2000.0f));
  bag.WriteProperty("comboitem3", com::Variant("Hub"));
  ctlDTMSearch control;
  control.ReadProperties(bag);
  EXPECT_EQ(control.Design().wlabel, 2000.0f);
  EXPECT_EQ(control.Design().wtype, 1250.0f);
  EXPECT_EQ(control.Design().comboitem[3], "Hub");

  com::MemoryPropertyBag written;
  control.WriteProperties(written);
  EXPECT_EQ(written.ReadProperty("wlabel"), com::Variant(2000.0f));
  EXPECT_EQ(written.ReadProperty("comboitem3"), com::Variant("Hub"));
  EXPECT_EQ(written.ReadProperty("wtype", com::Variant(1250.0f)), com::Variant(1250.0f));
}

// The function without a dictionary entry shows its name.
TEST_F(SearchControl, FunctionTextsComeFromTheirDictionaryPlace) {
  const auto& functions = search_.GetState().functions;
  ASSERT_EQ(functions.size(), 3u);
  EXPECT_EQ(functions[0].text, "Offline-Parametrierung");
  EXPECT_EQ(functions[1].text, "fdtOnlineParameterize") << "no text: the name";
  EXPECT_EQ(functions[2].text, "Trendaufzeichnung");
}

// A Hit lists the function's name and text, the category, the field's label, its element path, its
// control path and its tabs. Search ignores case and matches the label or the element path. The
// empty text finds nothing here, though Navigation::FindParameters takes it as matching every
// field.
TEST_F(SearchControl, FindsOnlyParameterFieldsOfEachPageInListOrder) {
  struct Case {
    const char* text;
    std::vector<Hit> hits;
  };
  const Hit address{"fdtOfflineParameterize", "Offline-Parametrierung", "Parameter",
                    "Kurzadresse", "~/Address", "ctlOffline.ctlIdent.ctlParameter(0)", {}};
  const Hit travel{"fdtOnlineParameterize", "fdtOnlineParameterize", "Parameter", "Nennhub",
                   "SC128Tr2/Par2", "ctlStartUp.ctlParameter(2)", {}};
  const Case cases[] = {
      // The button "Kurzadresse schreiben" is no parameter.
      {"KURZADRESSE", {address}},
      // Frames and tabs whose captions hold the text are no hits either.
      {"betrieb", {}},
      {"frmvalve", {}},
      {"sc128tr2", {travel}},  // the element path matches too
      {"", {}},
      {"Druckluft", {}},
  };
  // Each Search replaces the hits, so every case sees only its own.
  for (const Case& c : cases) {
    EXPECT_EQ(search_.Search(c.text), c.hits.size()) << c.text;
    EXPECT_EQ(search_.GetState().hits, c.hits) << c.text;
  }
}

// "a" still matches the remaining field by its element path "SC128Tr2/Par2", since its label
// "Nennhub" has no a. With ident_ alive, "Kurzadresse" and "UC000/ManuId" would add two hits, as
// the count of 3 in ReleaseLetsEverythingGo shows.
TEST_F(SearchControl, APageGoneOrNeverAttachedIsPassedOver) {
  ident_.reset();  // the search held it weakly
  EXPECT_EQ(search_.Search("a"), 1u);
  EXPECT_EQ(search_.GetState().hits[0].control_path, "ctlStartUp.ctlParameter(2)");
}

// The hits are rebuilt, not only the function list: the same field now carries the English
// function text. The language number is stored as passed.
TEST_F(SearchControl, ALanguageChangeRepeatsTheSearchInTheNewTexts) {
  search_.Search("kurzadresse");
  ASSERT_EQ(search_.GetState().hits.size(), 1u);
  EXPECT_EQ(search_.GetState().hits[0].function_text, "Offline-Parametrierung");
  ASSERT_TRUE(context_->Dictionary().LoadXml(kEnglish));
  search_.SetLanguage(1033);
  EXPECT_EQ(search_.GetState().language, 1033);
  EXPECT_EQ(search_.GetState().functions[0].text, "Offline parameterization");
  ASSERT_EQ(search_.GetState().hits.size(), 1u);
  EXPECT_EQ(search_.GetState().hits[0].function_text, "Offline parameterization");
}

// The page is asked with the hit's full control path. Navigation then holds the path within the
// page as selected and no target. Hit indexes count from 0, so with one hit ShowHit(1) is false.
TEST_F(SearchControl, ShowingAHitNavigatesItsPage) {
  ASSERT_EQ(search_.Search("hersteller"), 1u);
  EXPECT_TRUE(search_.ShowHit(0));
  EXPECT_EQ(ident_->asked, std::vector<std::string>{"ctlOffline.ctlIdent.ctlParameter(20)"});
  EXPECT_EQ(navigation_->SelectedPath(), "ctlParameter(20)");
  EXPECT_EQ(navigation_->Target(), "") << "shown at once: nothing pending";
  EXPECT_EQ(search_.GetState().shown_path, "ctlOffline.ctlIdent.ctlParameter(20)");
  EXPECT_FALSE(search_.ShowHit(1));
}

// Attaching again under the same function puts the blind page in place of startup_. It has no
// controls, so the hit's control path stays in Navigation as the target.
TEST_F(SearchControl, AHitItsPageCannotShowStaysTheTarget) {
  auto blind = std::make_shared<HostedPage>("ctlStartUp", *navigation_, forms::Controls{});
  search_.Search("nennhub");
  search_.AttachPage("fdtOnlineParameterize", "ctlStartUp", blind);
  EXPECT_FALSE(search_.ShowHit(0));
  EXPECT_EQ(navigation_->Target(), "ctlStartUp.ctlParameter(2)");
}

// Calls logs Init with the number of functions and each Search with its text and hit count. Before
// Release, ident_'s two fields and startup_'s one match "a"; after it, none do.
TEST_F(SearchControl, ReleaseLetsEverythingGo) {
  search_.Search("a");
  search_.Release();
  EXPECT_FALSE(search_.GetState().initialised);
  EXPECT_TRUE(search_.GetState().functions.empty());
  EXPECT_EQ(search_.Search("a"), 0u);
  EXPECT_EQ(search_.Calls(), (std::vector<std::string>{"Init(3)", "Search(a)=3", "Release",
                                                       "Search(a)=0"}));
}

// Invoke passes the arguments as a Variant array, as a call by name does.
TEST_F(SearchControl, EnableInputIsKeptAndTheSearchStillRuns) {
  search_.EnableInput(false);
  EXPECT_FALSE(search_.GetState().input_enabled);
  EXPECT_EQ(search_.Search("nennhub"), 1u);
  const com::Variant on[] = {com::Variant(true)};
  search_.Invoke("EnableInput", on);
  EXPECT_TRUE(search_.GetState().input_enabled);
}

// Init raises error 13 for an item that is no SearchFunction, and leaves the control
// uninitialised.
TEST_F(SearchControl, InitTakesOnlySearchFunctions) {
  auto list = FunctionList();
  list->Add(com::Variant("not a function"), "Other");
  ctlDTMSearch control;
  EXPECT_EQ(dtm::testing::ErrorOf([&] { control.Init(context_, navigation_, list); }), 13);
  EXPECT_FALSE(control.GetState().initialised);
}

// Find ignores case in the key, and GetProperty reads the function's fields by name.
TEST(SearchFunctionList, IsKeyedByNameWithoutRegardToCase) {
  const auto list = FunctionList();
  const auto trend = list->Find<SearchFunction>("TREND");
  ASSERT_TRUE(trend);
  EXPECT_EQ(trend->GetProperty("Key").ToString(), "key_Trend");
  EXPECT_EQ(trend->GetProperty("Attribute").ToString(), "text");
  EXPECT_EQ(list->At<SearchFunction>(3), trend);
}

// A page as designed, never opened: a user control with a field of its
// own on its first tab and a hosted page on its second, whose own tabs show
// one frame each; the labels are still the design's. Its tab strips show
// and hide what they hold when clicked, as the pages' do.
class DesignedPage : public forms::UserControl, public IPrivateNavigation {
 public:
  DesignedPage() : UserControl("ctlOffline") {}
  // Add returns the control it added, and a second argument puts a field inside that frame. The
  // handlers are set only after every control they touch exists. Raising Click once then sets the
  // visibility for the tabs selected at the start.
  void Build() {
    strip = Add(std::make_shared<forms::TabStrip>(
        "TabStrip", std::vector<forms::TabStrip::Tab>{{"own", "&Eigene"}, {"ctlIdent", "Entwurf"}}));
    // Fields 3 and 43 share the element "SC128Tr2/Par2", so the search lists it once, as field 3
    // under the tab "Eigene".
    auto own = Add(Designed(3, "SC128Tr2/Par2", "Nennhub (Entwurf)"));
    auto child = Add(std::make_shared<forms::UserControl>("ctlIdent"));
    auto inner = child->Add(std::make_shared<forms::TabStrip>(
        "TabStrip", std::vector<forms::TabStrip::Tab>{{"unit", "Betriebs&einheit"}, {"pos", "Stellungsregler"}}));
    auto unit = child->Add(std::make_shared<forms::Frame>("frmUnit"));
    auto positioner = child->Add(std::make_shared<forms::Frame>("frmPositioner"));
    child->Add(Designed(43, "SC128Tr2/Par2", "Nennhub (Entwurf)"), positioner.get());
    child->Add(Designed(44, "SC999/Unknown", "Unbekannt"), positioner.get());
    // A field with no element path is not found, even by its own label.
    child->Add(Designed(45, "", "Ohne Element"), unit.get());
    child->Add(Designed(46, "UC000/ManuId", "Übersetzung"), unit.get());
    // The handlers hold the controls as the page does, weakly: the page owns them.
    strip->On("Click", [this, own = own.get(), child = child.get()](forms::Args&) {
      // SelectedIndex counts from 1: tab 1 shows the page's own field, tab 2 the hosted page.
      own->SetVisible(strip->SelectedIndex() == 1);
      child->SetVisible(strip->SelectedIndex() == 2);
    });
    inner->On("Click", [inner = inner.get(), unit = unit.get(), positioner = positioner.get()](forms::Args&) {
      unit->SetVisible(inner->SelectedIndex() == 1);
      positioner->SetVisible(inner->SelectedIndex() == 2);
    });
    strip->Raise("Click");
    inner->Raise("Click");
  }
  // Public so a test can read which tab the search left selected.
  std::shared_ptr<forms::TabStrip> strip;

  void IPrivateNavigation_InitControl(Navigation&, const com::Variant&) override {}
  std::shared_ptr<Collection> IPrivateNavigation_FindParameters(Navigation&, const std::string&,
                                                                const std::string&) override {
    ADD_FAILURE() << "a designed page is searched field by field";
    return nullptr;
  }
  std::shared_ptr<Collection> IPrivateNavigation_GetDictKeys(Navigation&,
                                                             const std::string&) override {
    return nullptr;
  }
  bool IPrivateNavigation_ShowControl(const std::string&, bool, const std::string&) override {
    return false;  // not open: the target waits for the page
  }

 private:
  // Makes a field of the ctlParameter array with an index, an element path and a design label.
  static std::shared_ptr<ctlParameter> Designed(std::int16_t index, const char* tag,
                                                const char* label) {
    auto field = std::make_shared<ctlParameter>("ctlParameter", index);
    field->SetParameterTag(tag);
    field->SetLabelText(label);
    return field;
  }
};

class SearchOfDesignedPages : public SearchControl {
 protected:
  // The last AttachPage argument is the id FunctionIdOf gives, and a function may be attached with
  // no page at all. SetLabels maps an element path to its label; an empty result leaves the
  // field's own label, which is how field 44 keeps "Unbekannt".
  SearchOfDesignedPages() {
    designed_->Build();
    search_.AttachPage("fdtOfflineParameterize", "ctlOffline", designed_, 12);
    search_.AttachPage("fdtOnlineParameterize", "ctlStartUp", nullptr, 7);
    search_.SetLabels([](const std::string& path) -> std::string {
      return path == "SC128Tr2/Par2" ? "&Rated travel" : "";
    });
  }
  std::shared_ptr<DesignedPage> designed_ = std::make_shared<DesignedPage>();
};

TEST_F(SearchOfDesignedPages, FindsEachElementOnceByItsLabelWithTheTabsThatShowIt) {
  // The element stands on the page and on its hosted page: the function
  // lists it once, where it shows first; its label reads without the mark.
  EXPECT_EQ(search_.Search("rated"), 1u);
  const std::vector<Hit> expected = {
      {"fdtOfflineParameterize", "Offline-Parametrierung", "Parameter", "Rated travel", "SC128Tr2/Par2",
       "ctlOffline.ctlParameter(3)", {"Eigene"}},
  };
  EXPECT_EQ(search_.GetState().hits, expected);
  EXPECT_EQ(search_.FunctionIdOf(0), 12);
  EXPECT_EQ(search_.FunctionIdOf(1), 0);
  // A field whose element has no label keeps its own, under the tabs of
  // both pages, the caption of a tab in the dictionary's language.
  ASSERT_TRUE(context_->Dictionary().LoadXml(R"(<?xml version="1.0" encoding="UTF-8"?>
<dictionary name="DTMDictionary" language="7">
  <section name="keys"><entry key="ctlOffline_TabStrip.2" text="&amp;Identifikation"/></section>
  <section name="DTMFunctions"><entry key="func_Offline" label="Offline-Parametrierung"/></section>
</dictionary>)"));
  EXPECT_EQ(search_.Search("Unbekannt"), 1u);
  EXPECT_EQ(search_.GetState().hits[0].control_path, "ctlOffline.ctlIdent.ctlParameter(44)");
  // The outer strip's second tab reads "Identifikation" from the dictionary entry
  // ctlOffline_TabStrip.2, with its & dropped. The new dictionary has no entry for the inner
  // strip, so its second tab keeps the design caption "Stellungsregler".
  EXPECT_EQ(search_.GetState().hits[0].tabs, (std::vector<std::string>{"Identifikation", "Stellungsregler"}));
  EXPECT_EQ(search_.Search("Ohne Element"), 0u);
  EXPECT_EQ(search_.Search("Entwurf"), 0u) << "the design's label gave way to the element's";
  // Finding stepped through the tabs and put each back.
  EXPECT_EQ(designed_->strip->SelectedIndex(), 1u);
}

// What a person types: any letter in either case, umlauts and ß included.
TEST_F(SearchOfDesignedPages, TheCaseOfEveryLetterIsIgnored) {
  for (const char* typed : {"übersetzung", "ÜBERSETZUNG", "Übersetzung", "ÜberSetZung"}) {
    EXPECT_EQ(search_.Search(typed), 1u) << typed;
  }
  EXPECT_EQ(search_.Search("uebersetzung"), 0u) << "no spelling is guessed";
}

// SetText stands for typing and runs the search. Describe fills a ControlState: "searched" tells
// whether a search has run, and "none" holds the dictionary's ctlDTMSearch_NoHit text only after a
// search without hits.
TEST_F(SearchOfDesignedPages, ShowsItsHitsAndWhenNoneMatched) {
  EXPECT_TRUE(context_->Dictionary().LoadXml(R"(<?xml version="1.0" encoding="UTF-8"?>
<dictionary name="DTMDictionary" language="9">
  <section name="keys"><entry key="ctlDTMSearch_NoHit" text="No parameter matches the search."/></section>
  <section name="DTMFunctions"><entry key="func_Offline" label="Offline parameterization"/></section>
</dictionary>)"));
  search_.SetLanguage(9);
  forms::ControlState before;
  search_.Describe(before);
  EXPECT_EQ(before.kind, "Search");
  EXPECT_EQ(before.Attribute("searched"), "False");
  EXPECT_EQ(before.Attribute("none"), "");

  search_.SetText("travel");  // typed into the search field
  forms::ControlState found;
  search_.Describe(found);
  EXPECT_EQ(found.text, "travel");
  // What a person reads: the label, the function and its tab; the element
  // path only for a tooltip.
  EXPECT_EQ(found.items, (std::vector<std::string>{"Rated travel | Offline parameterization \u203A Eigene"}));
  // Hit attributes count from 1. The "where" part joins the function text and the tab with one
  // right-pointing angle quotation mark.
  EXPECT_EQ(found.Attribute("hit.1.label"), "Rated travel");
  EXPECT_EQ(found.Attribute("hit.1.where"), "Offline parameterization \u203A Eigene");
  EXPECT_EQ(found.Attribute("hit.1.path"), "SC128Tr2/Par2");

  search_.SetText("nothing like it");
  forms::ControlState none;
  search_.Describe(none);
  EXPECT_TRUE(none.items.empty());
  EXPECT_EQ(none.Attribute("searched"), "True");
  EXPECT_EQ(none.Attribute("none"), "No parameter matches the search.");
}

// The designed page's ShowControl returns false, so the hit's full control path stays as
// Navigation's target.
TEST_F(SearchOfDesignedPages, ShowingAHitOfAPageNotOpenLeavesItsFieldAsTheTarget) {
  ASSERT_EQ(search_.Search("unbekannt"), 1u);
  EXPECT_FALSE(search_.ShowHit(0));
  EXPECT_EQ(navigation_->Target(), "ctlOffline.ctlIdent.ctlParameter(44)");
}

}  // namespace
}  // namespace dtm::controls
