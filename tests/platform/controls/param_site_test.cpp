// The parameter site's binding of a page's fields and its fan-out to the
// links, the edit field's members and events, and the help panel.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "component/interfaces/private.h"
#include "platform/com/error.h"
#include "platform/com/property_bag.h"
#include "platform/controls/param_site.h"
#include "platform/forms/control.h"
#include "platform/forms/user_control.h"
#include "platform/runtime/context.h"
#include "tests/testing/raised.h"
#include "tests/testing/surroundings.h"

namespace dtm::testing {
namespace {

using controls::ctlParameter;
using controls::ctlParamHelp;
using controls::ctlParamSite;
using controls::ImageCollection;
using controls::ParamLinkPtr;
using controls::StockPicture;

// A link that records what the site asks of it, into one shared log; its
// InitLink fails for the tags listed in `refused`.
struct LinkLog {
  // Each entry is the link's name, a space and the call, e.g. "link2 InitLink B/Par%d", so one
  // vector shows the order of calls across every link; the tests clear it before each phase they
  // check.
  std::vector<std::string> calls;
  // InitLink throws error 9 for these tags before it stores or logs anything, so a refused field
  // leaves no InitLink line and the link keeps a null control.
  std::vector<std::string> refused;
  std::string failing_end;  // the tag whose TerminateLink raises
};

// One instance, the fixture's prototype, is handed to the site's Init; the site asks it for a
// fresh link per field, and every link it makes writes into the same LinkLog, so calls on
// different links interleave in one ordered record.
class RecordingLink : public com::Object, public controls::IPrivateParamLink {
 public:
  RecordingLink(std::shared_ptr<LinkLog> log, std::string name)
      : log_(std::move(log)), name_(std::move(name)) {}

  // Made links are named link1, link2, ... by a counter on the prototype that never resets, so a
  // second Init on the same prototype makes link4 onward; keeping each one in made_links_ is what
  // lets the fixture's Made(i) inspect it.
  ParamLinkPtr IPrivateParamLink_GetNewParamLink() override {
    auto link = std::make_shared<RecordingLink>(log_, "link" + std::to_string(++made_));
    made_links_.push_back(link);
    return link;
  }
  // Both getters return whatever a test assigned; element_ stays null unless a test sets it, as
  // CallsReachTheLinksTheyConcern does.
  DataElementPtr IPrivateParamLink_DataElement() const override { return element_; }
  controls::ParameterPtr IPrivateParamLink_ParameterCtl() const override { return control_; }
  // The refusal check comes first so a refused link stores nothing; with refused = {"B/Par%d"} the
  // log gets "link1 InitLink A/Par1" and "link3 InitLink C/Par3" but no line for link2.
  void IPrivateParamLink_InitLink(runtime::DTMContext&, const controls::ParameterPtr& control,
                                  const controls::ImageCollectionPtr& images,
                                  const std::string& text) override {
    for (const std::string& tag : log_->refused)
      if (control->ParameterTag() == tag)
        throw com::ComError(9, "Subscript out of range: " + tag, "Parameters");
    control_ = control;
    images_ = images;
    text_ = text;
    Log("InitLink " + control->ParameterTag());
  }
  // The call is logged before the possible throw, so a link whose end fails still shows its
  // TerminateLink line; it throws only when a control was bound and its tag equals failing_end.
  void IPrivateParamLink_TerminateLink() override {
    Log("TerminateLink");
    if (control_ && control_->ParameterTag() == log_->failing_end)
      throw com::ComError(91, "Object variable not set", "Link");
  }
  void IPrivateParamLink_InitLanguageDependent() override { Log("InitLanguageDependent"); }
  void IPrivateParamLink_UpdateParameter() override { Log("UpdateParameter"); }
  void IPrivateParamLink_ValidateParameter() override { Log("ValidateParameter"); }

  // Prefixes the link's own name, giving lines such as "link3 UpdateParameter".
  void Log(const std::string& call) { log_->calls.push_back(name_ + " " + call); }

  std::shared_ptr<LinkLog> log_;
  std::string name_;
  int made_ = 0;
  // Holds the links in creation order, so index 0 is link1; the fixture reads them here.
  std::vector<std::shared_ptr<RecordingLink>> made_links_;
  DataElementPtr element_;
  controls::ParameterPtr control_;
  controls::ImageCollectionPtr images_;
  std::string text_;
};

// Only identity matters to the site.
class StubElement : public IPrivateDataElement {
 public:
  // Two StubElements report the same name "X" and the same zero values, so the site can tell them
  // apart only by pointer, which is what ParameterChanged is checked against.
  std::string IPrivateDataElement_Name() const override { return "X"; }
  void IPrivateDataElement_Name(const std::string&) override {}
  std::int32_t IPrivateDataElement_ValueType() const override { return 0; }
  void IPrivateDataElement_ValueType(std::int32_t) override {}
  std::int32_t IPrivateDataElement_ValueTypeLength() const override { return 0; }
  void IPrivateDataElement_ValueTypeLength(std::int32_t) override {}
  std::int32_t IPrivateDataElement_StatusFlags() const override { return 0; }
  void IPrivateDataElement_StatusFlags(std::int32_t) override {}
  std::int32_t IPrivateDataElement_ElementMode() const override { return 0; }
  void IPrivateDataElement_ElementMode(std::int32_t) override {}
  com::Variant IPrivateDataElement_TransientValue() const override { return {}; }
  void IPrivateDataElement_TransientValue(const com::Variant&) override {}
  com::Variant IPrivateDataElement_PersistentValue() const override { return {}; }
  void IPrivateDataElement_PersistentValue(const com::Variant&) override {}
  com::Variant IPrivateDataElement_DeviceValue() const override { return {}; }
  void IPrivateDataElement_DeviceValue(const com::Variant&) override {}
  // Every load, save and write hook reports success and changes nothing.
  bool IPrivateDataElement_InitNew(const com::Variant&, const com::Variant&) override {
    return true;
  }
  bool IPrivateDataElement_ReadFromPropBag(com::PropertyBag&, runtime::DTMContext&) override {
    return true;
  }
  bool IPrivateDataElement_WriteToPropBag(com::PropertyBag&, const com::Variant&) override {
    return true;
  }
  bool IPrivateDataElement_ReadFromDtmVariable(const xml::Node&, runtime::DTMContext&) override {
    return true;
  }
  bool IPrivateDataElement_WriteToDtmVariable(const xml::Node&, runtime::DTMContext&) override {
    return true;
  }
  bool IPrivateDataElement_WriteToDocVariable(const xml::Node&, runtime::DTMContext&) override {
    return true;
  }
  // The element claims to be neither an upload or download parameter nor a device command.
  bool IPrivateDataElement_IsUploadParam(const com::Variant&) override { return false; }
  bool IPrivateDataElement_IsDownloadParam(runtime::DTMContext&) override { return false; }
  bool IPrivateDataElement_IsDeviceCommand(runtime::DTMContext&) override { return false; }
  std::int32_t IPrivateDataElement_NestProcessLevel() const override { return 0; }
  void IPrivateDataElement_NestProcessLevel(std::int32_t) override {}
};

// A page with three fields (one inside a frame), a button between them and
// its site, bound to a recording link.
class SiteFixture : public ::testing::Test, protected FakeSurroundings {
 protected:
  // Form order is field0, the button, the frame, field1 inside the frame, field2, then the site;
  // the button and frame are not parameter fields, and field1 checks that a field nested in a
  // frame is still found.
  SiteFixture() {
    // The second constructor argument is the field's index, which shows up in reports as
    // "ctlParameter(1)" and as the first argument of its events.
    field0_ = page_->Add(std::make_shared<ctlParameter>("ctlParameter", 0));
    page_->Add(std::make_shared<forms::Control>(forms::ControlKind::kCommandButton, "cmdRead"));
    auto frame = page_->Add(std::make_shared<forms::Frame>("frmRange"));
    field1_ = page_->Add(std::make_shared<ctlParameter>("ctlParameter", 1), frame.get());
    field2_ = page_->Add(std::make_shared<ctlParameter>("ctlParameter", 2));
    site_ = page_->Add(std::make_shared<ctlParamSite>());
    // Tags are set after the controls are added; the site reads them only when Init runs.
    field0_->SetParameterTag("A/Par1");
    // The "%d" is passed through unchanged, as the InitLink log line "link2 InitLink B/Par%d"
    // shows.
    field1_->SetParameterTag("B/Par%d");
    field2_->SetParameterTag("C/Par3");
  }

  // The id "inv-1" reaches each link as its text_, and the prototype is the source of every new
  // link.
  void Init() {
    std::string id = "inv-1";
    site_->Init(*context_, id, prototype_);
  }
  // Zero-based, so Made(1) is link2, bound to field1; at() throws if fewer links were made.
  std::shared_ptr<RecordingLink> Made(std::size_t i) { return prototype_->made_links_.at(i); }
  // Keeps only the error-kind entries of the recorded messages, in the order they were recorded.
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const auto& entry : messages_.entries)
      if (entry.kind == runtime::RecordingMessageSink::Entry::kError) out.push_back(entry.text);
    return out;
  }

  std::shared_ptr<runtime::DTMContext> context_ = std::make_shared<runtime::DTMContext>(services_);
  std::shared_ptr<forms::UserControl> page_ = std::make_shared<forms::UserControl>("ctlPage");
  std::shared_ptr<ctlParameter> field0_, field1_, field2_;
  std::shared_ptr<ctlParamSite> site_;
  // Shared by the prototype and every link it makes.
  std::shared_ptr<LinkLog> log_ = std::make_shared<LinkLog>();
  std::shared_ptr<RecordingLink> prototype_ = std::make_shared<RecordingLink>(log_, "page");
};

// ---- images ---------------------------------------------------------------

TEST(ParamSiteImages, HoldsTheThirteenStatusPicturesInOrder) {
  ctlParamSite site;
  const std::vector<std::string> expected = {
      "CommErr", "AnyErr",  "RangeErr", "InputErr",   "Needed",      "Changed", "Dynamic1",
      "Dynamic2", "Locked", "Initial",  "SavedValue", "OnlineValue", "Blank"};
  // Thirteen keys in a fixed order; they are read back by 1-based index, so Key(1) is "CommErr"
  // and Key(13) is "Blank".
  ASSERT_EQ(site.Images().Count(), 13u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(site.Images().Key(i + 1), expected[i]);
    // Looking a picture up by key and then its key by picture must round-trip.
    EXPECT_EQ(site.Images().KeyOf(site.Images().Item(expected[i])), expected[i]);
  }
  // Every key has a picture of its own.
  EXPECT_NE(site.Images().Item("Dynamic1"), site.Images().Item("Dynamic2"));
}

TEST(ParamSiteImages, AddsAtTheGivenPlaceAndRefusesWhatDoesNotFit) {
  ImageCollection images;
  auto a = std::make_shared<StockPicture>("a");
  auto b = std::make_shared<StockPicture>("b");
  // Add returns the 1-based place it used; with no index it appends, so the first entry lands at
  // 1.
  EXPECT_EQ(images.Add(std::nullopt, "Saved", a), 1u);
  // Adding at index 1 inserts in front, pushing "Saved" from 1 to 2.
  EXPECT_EQ(images.Add(1, "Online", b), 1u);
  EXPECT_EQ(images.Key(1), "Online");
  EXPECT_EQ(images.Key(2), "Saved");

  struct Case {
    const char* name;
    std::function<void()> call;
    std::int32_t error;
  };
  // With two entries, index 4 and index 0 are both refused, as are a repeated key, a null picture,
  // an unknown key and item 3.
  const Case cases[] = {
      {"DuplicateKey", [&] { images.Add(std::nullopt, "Saved", a); }, 35602},
      {"IndexPastEnd", [&] { images.Add(4, "X", a); }, 35600},
      {"IndexZero", [&] { images.Add(0, "X", a); }, 35600},
      {"NoPicture", [&] { images.Add(std::nullopt, "X", nullptr); }, 424},
      {"UnknownKey", [&] { images.Item("X"); }, 35601},
      {"ItemOutOfRange", [&] { images.Item(3); }, 35600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf(c.call), c.error);
  }
  // The count is still 2, so none of the refused calls left an entry behind.
  EXPECT_EQ(images.Count(), 2u);
  // A picture is known by identity, not by its name.
  EXPECT_EQ(images.KeyOf(std::make_shared<StockPicture>("a")), "");
}

// ---- binding and fan-out --------------------------------------------------

TEST_F(SiteFixture, InitBindsEveryFieldOfThePageInFormOrder) {
  Init();
  // One InitLink per field in form order; the button and the frame produce no link.
  EXPECT_EQ(log_->calls, (std::vector<std::string>{"link1 InitLink A/Par1", "link2 InitLink B/Par%d",
                                                   "link3 InitLink C/Par3"}));
  // The site maps a field to the link that was bound to it, here link2 for field1.
  EXPECT_EQ(site_->GetParamLink(*field1_), Made(1));
  EXPECT_EQ(Made(1)->control_, field1_);
  // Each link gets the site's own image collection and the id passed to Init.
  EXPECT_EQ(Made(1)->images_, site_->ImagesPtr());
  EXPECT_EQ(Made(1)->text_, "inv-1");
  EXPECT_EQ(site_->Links().size(), 3u);
}

TEST_F(SiteFixture, CallsReachTheLinksTheyConcern) {
  Init();
  auto element = std::make_shared<StubElement>();
  auto other = std::make_shared<StubElement>();
  // link1 and link3 share one element and link2 has another, so notifying the first element must
  // skip link2.
  Made(0)->element_ = element;
  Made(2)->element_ = element;
  Made(1)->element_ = other;

  struct Case {
    const char* name;
    std::function<void()> call;
    std::vector<std::string> expected;
  };
  // The cases run in order against the same site, so Release comes before NothingAfterRelease,
  // which confirms that a released site has no links left to notify.
  const Case cases[] = {
      {"SetLanguage", [&] { site_->SetLanguage(1031); },
       {"link1 InitLanguageDependent", "link2 InitLanguageDependent",
        "link3 InitLanguageDependent"}},
      {"ParameterChangedByIdentity", [&] { site_->ParameterChanged(element); },
       {"link1 UpdateParameter", "link3 UpdateParameter"}},
      {"ParameterChangedNoElement", [&] { site_->ParameterChanged(nullptr); }, {}},
      {"ParameterSetChanged", [&] { site_->ParameterSetChanged(); },
       {"link1 UpdateParameter", "link2 UpdateParameter", "link3 UpdateParameter"}},
      {"ValidateParameters", [&] { site_->ValidateParameters(); },
       {"link1 ValidateParameter", "link2 ValidateParameter", "link3 ValidateParameter"}},
      {"Release", [&] { site_->Release(); },
       {"link1 TerminateLink", "link2 TerminateLink", "link3 TerminateLink"}},
      {"NothingAfterRelease", [&] { site_->ParameterSetChanged(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case so each expectation covers only that call.
    log_->calls.clear();
    c.call();
    EXPECT_EQ(log_->calls, c.expected);
  }
  // The language id set by SetLanguage(1031) is still readable after Release.
  EXPECT_EQ(site_->LanguageId(), 1031);
  // After Release the site no longer finds a link for a field.
  EXPECT_EQ(site_->GetParamLink(*field0_), nullptr);
}

TEST_F(SiteFixture, EnableInputUsesEnabledAndLeavesTheLockAlone) {
  Init();
  // The field is locked before input is toggled, to show that EnableInput drives only Enabled.
  field1_->SetLocked(true);
  site_->EnableInput(false);
  EXPECT_FALSE(field0_->Enabled());
  EXPECT_FALSE(field1_->Enabled());
  site_->EnableInput(true);
  EXPECT_TRUE(field0_->Enabled());
  EXPECT_TRUE(field1_->Enabled());
  // The lock set by hand survives both EnableInput calls, and an unlocked field stays unlocked.
  EXPECT_TRUE(field1_->Locked());
  EXPECT_FALSE(field0_->Locked());
}

TEST_F(SiteFixture, AFieldWhosePathIsUnknownStaysUnboundAndIsReportedOnce) {
  // Only field1's tag is refused, so link2 fails to bind while link1 and link3 bind normally.
  log_->refused = {"B/Par%d"};
  Init();
  // The report combines the field's name and index, its tag, and the error number and text from
  // InitLink.
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Parameter field ctlParameter(1) (B/Par%d) is not "
                                                "bound: #9 Subscript out of range: B/Par%d"}));
  EXPECT_EQ(site_->GetParamLink(*field1_), nullptr);
  EXPECT_NE(site_->GetParamLink(*field2_), nullptr);
  // The unbound field is disabled during Init, while its bound neighbour stays enabled.
  EXPECT_FALSE(field1_->Enabled());
  EXPECT_TRUE(field2_->Enabled());

  // The unbound field takes part in nothing later, and input never enables it.
  log_->calls.clear();
  site_->SetLanguage(9);
  site_->ParameterSetChanged();
  site_->EnableInput(false);
  // Even EnableInput(true) leaves the unbound field disabled.
  site_->EnableInput(true);
  site_->Release();
  // Only link1 and link3 appear; EnableInput itself calls no link.
  EXPECT_EQ(log_->calls,
            (std::vector<std::string>{"link1 InitLanguageDependent", "link3 InitLanguageDependent",
                                      "link1 UpdateParameter", "link3 UpdateParameter",
                                      "link1 TerminateLink", "link3 TerminateLink"}));
  EXPECT_FALSE(field1_->Enabled());
  // Later calls add no further report for the unbound field.
  EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(SiteFixture, ReleaseEndsEveryLinkAndThenRaisesTheFirstFailure) {
  Init();
  // Set after Init so binding is unaffected; link1, bound to "A/Par1", will now throw 91 from
  // TerminateLink.
  log_->failing_end = "A/Par1";
  log_->calls.clear();
  const com::ComError error = RaisedBy([&] { site_->Release(); });
  EXPECT_EQ(error.Number(), 91);
  // link2 and link3 are still ended after link1 throws; the error surfaces only once all three
  // have run, and the site is left with no links.
  EXPECT_EQ(log_->calls, (std::vector<std::string>{"link1 TerminateLink", "link2 TerminateLink",
                                                   "link3 TerminateLink"}));
  EXPECT_TRUE(site_->Links().empty());
}

TEST_F(SiteFixture, ASecondInitReleasesTheFirstLinks) {
  Init();
  log_->calls.clear();
  Init();
  // Guards the slice below, which would read past the end with fewer than three entries.
  ASSERT_GE(log_->calls.size(), 3u);
  // The old links are ended before any new ones bind; the new ones are named link4 to link6
  // because the prototype's counter keeps counting.
  EXPECT_EQ(std::vector<std::string>(log_->calls.begin(), log_->calls.begin() + 3),
            (std::vector<std::string>{"link1 TerminateLink", "link2 TerminateLink",
                                      "link3 TerminateLink"}));
  // Only the new set is kept, one link per field.
  EXPECT_EQ(site_->Links().size(), 3u);
}

TEST_F(SiteFixture, ASiteOnNoPageBindsNothing) {
  // This site is not added to any page, so Init finds no fields to bind.
  ctlParamSite loose;
  std::string id = "x";
  loose.Init(*context_, id, prototype_);
  EXPECT_TRUE(loose.Links().empty());
  // Nothing was logged, so no link was initialised.
  EXPECT_TRUE(log_->calls.empty());
}

// ---- the field ------------------------------------------------------------

TEST(ParameterField, RefusesAControlTypeOutsideZeroToFive) {
  ctlParameter field("ctlParameter");
  struct Case {
    std::int32_t type;
    std::int32_t error;
  };
  // 0 and 5 are accepted, 6 and -1 raise 380.
  const Case cases[] = {{0, 0}, {5, 0}, {6, 380}, {-1, 380}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(ErrorOf([&] { field.SetControlType(c.type); }), c.error);
  }
  // The refused values left the last accepted type, 5, in place.
  EXPECT_EQ(field.ControlType(), 5);
}

TEST(ParameterField, NumbersMenuItemsFromOne) {
  ctlParameter field("ctlParameter");
  // An empty text still takes a place, numbered from 1.
  EXPECT_EQ(field.AddMenuItem(""), 1);
  EXPECT_EQ(field.AddMenuItem("Two"), 2);
  field.SetMenuItemText(1, "Help");
  EXPECT_EQ(field.MenuItemText(1), "Help");
  EXPECT_EQ(field.MenuItemText(2), "Two");
  // Places outside 1 to the count raise 380, including 0.
  EXPECT_EQ(ErrorOf([&] { field.MenuItemText(3); }), 380);
  EXPECT_EQ(ErrorOf([&] { field.MenuItemText(0); }), 380);
  field.RemoveMenuItems();
  // After removal the list is empty, so even place 1 is refused.
  EXPECT_EQ(field.MenuItemCount(), 0);
  EXPECT_EQ(ErrorOf([&] { field.MenuItemText(1); }), 380);
}

TEST(ParameterField, TypingMarksTheValueChangedAndSettingItFromCodeDoesNot) {
  ctlParameter field("ctlParameter");
  int changes = 0;
  field.On("Change", [&](forms::Args&) { ++changes; });
  // UserType stores the text as typed, marks the value changed and fires Change once.
  field.UserType("12.5");
  EXPECT_EQ(field.Value(), com::Variant("12.5"));
  EXPECT_TRUE(field.IsChanged());
  EXPECT_EQ(changes, 1);
  // SetValue clears the changed mark and fires no Change.
  field.SetValue(com::Variant(std::int32_t{3}));
  EXPECT_FALSE(field.IsChanged());
  EXPECT_EQ(changes, 1);
}

TEST(ParameterField, UserEventsCarryTheirParametersByReference) {
  // A field of an array passes its index first, then the event's own.
  auto page = std::make_shared<forms::UserControl>("ctlPage");
  // Index 4 makes every event below start with "4".
  ctlParameter& field = *page->Add(std::make_shared<ctlParameter>("ctlParameter", 4));
  std::vector<std::string> seen;
  auto record = [&](const char* name) {
    field.On(name, [&seen, name](forms::Args& args) {
      std::string line = name;
      for (const com::Variant& arg : args) line += " " + arg.ToString();
      seen.push_back(line);
    });
  };
  // The recorders are registered first, so they log each event's arguments before the later
  // handlers rewrite them.
  for (const char* name : {"Click", "StartEdit", "EndEdit", "MenuClick", "KeyDown", "KeyPress"})
    record(name);
  // These handlers overwrite the event's second argument; UserKeyDown and UserKeyPress return it
  // afterwards, so 112 comes back as 0 and 97 as 65.
  field.On("KeyDown", [](forms::Args& args) { args[1] = com::Variant(std::int32_t{0}); });
  field.On("KeyPress", [](forms::Args& args) { args[1] = com::Variant(std::int32_t{65}); });

  EXPECT_TRUE(field.UserClick());
  field.UserStartEdit();
  field.UserEndEdit(true);
  field.UserMenuClick(1);
  EXPECT_EQ(field.UserKeyDown(112, 1), 0);
  EXPECT_EQ(field.UserKeyPress(97), 65);
  // Each line is the event name, the index 4, then that event's own arguments, with booleans shown
  // as "True".
  EXPECT_EQ(seen, (std::vector<std::string>{"Click 4", "StartEdit 4", "EndEdit 4 True",
                                            "MenuClick 4 1", "KeyDown 4 112 1",
                                            "KeyPress 4 97"}));
}

TEST(ParameterField, ACommandFieldAnnouncesItsCommandStateOnLockChanges) {
  struct Case {
    const char* name;
    std::int32_t type;
    std::vector<bool> locks;
    std::vector<std::string> expected;
  };
  // With locks true, true, false the repeated true raises nothing, so a command field reports
  // twice, each time with its index 7 and the new lock state; a value field reports nothing.
  const Case cases[] = {
      {"Command", 5, {true, true, false}, {"7 True", "7 False"}},
      {"ValueField", 1, {true, false}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctlParameter field("ctlParameter", 7);
    field.SetControlType(c.type);
    std::vector<std::string> seen;
    field.On("StateChanged", [&](forms::Args& args) {
      seen.push_back(args[0].ToString() + " " + args[1].ToString());
    });
    for (bool lock : c.locks) field.SetLocked(lock);
    EXPECT_EQ(seen, c.expected);
  }
}

TEST(ParameterField, StatusTextIsTheTooltipOfThePictureShown) {
  ctlParameter field("ctlParameter");
  auto images = std::make_shared<ImageCollection>();
  auto picture = std::make_shared<StockPicture>("p");
  images->Add(std::nullopt, "Changed", picture);
  field.SetIconSource(images);
  // No picture is shown yet, so the status text is empty even though the icon source exists.
  EXPECT_EQ(field.StatusText(), "");
  field.SetIconToolTip("changed");
  // Once a picture is shown, the status text is the tooltip set before it.
  field.SetStatusIcon(picture);
  EXPECT_EQ(field.StatusText(), "changed");
  // The key is found by looking the shown picture up in the icon source.
  EXPECT_EQ(field.StatusIconKey(), "Changed");
  // A new picture with the same name is a different object, so no key is found.
  field.SetStatusIcon(std::make_shared<StockPicture>("p"));
  EXPECT_EQ(field.StatusIconKey(), "");
}

TEST(ParameterField, DesignPropertiesRoundTripThroughABag) {
  com::MemoryPropertyBag bag;
  // The bag holds the properties under lowercase names such as "parametertag" and "controltype".
  bag.WriteProperty("parametertag", "SC128Tr%d/Par1");
  bag.WriteProperty("labeltext", "Travel");
  bag.WriteProperty("controltype", std::int32_t{4});
  bag.WriteProperty("valueformat", "0.00");
  bag.WriteProperty("labelwidth", std::int32_t{1800});
  bag.WriteProperty("unitwidth", std::int32_t{600});
  bag.WriteProperty("statusicon", false);
  bag.WriteProperty("valueforecolor", std::int32_t{255});
  bag.WriteProperty("font", "Arial");
  ctlParameter field("ctlParameter");
  field.ReadProperties(bag);
  EXPECT_EQ(field.ParameterTag(), "SC128Tr%d/Par1");
  EXPECT_EQ(field.LabelText(), "Travel");
  EXPECT_EQ(field.ControlType(), 4);
  EXPECT_EQ(field.ValueFormat(), "0.00");
  EXPECT_EQ(field.LabelWidth(), 1800);
  EXPECT_EQ(field.UnitWidth(), 600);
  EXPECT_FALSE(field.ShowStatusIcon());
  EXPECT_EQ(field.ValueForeColor(), 255);
  EXPECT_EQ(field.FontName(), "Arial");

  // Writing into a fresh bag and reading it into a new field must keep the values; the copy checks
  // a subset of them.
  com::MemoryPropertyBag out;
  field.WriteProperties(out);
  ctlParameter copy("ctlParameter");
  copy.ReadProperties(out);
  EXPECT_EQ(copy.ParameterTag(), "SC128Tr%d/Par1");
  EXPECT_EQ(copy.ControlType(), 4);
  EXPECT_FALSE(copy.ShowStatusIcon());
  EXPECT_EQ(copy.FontName(), "Arial");
}

TEST(ParameterField, ShowsNumbersAndDatesInThePagesLocale) {
  struct Case {
    const char* name;
    std::int32_t locale_id;
    com::Variant value;
    const char* shown;
  };
  // Under 1031 single and double values show a decimal comma, text stays as typed and a whole
  // number shows with no grouping; the same date serial shows as day.month.year under 1031 and
  // month/day/year under 1033.
  const Case cases[] = {
      {"GermanSingle", 1031, com::Variant(0.7f), "0,7"},
      {"GermanDouble", 1031, com::Variant(12.5), "12,5"},
      {"GermanDate", 1031, com::Variant::Date(45000), "15.03.2023"},
      {"GermanTextAsTyped", 1031, com::Variant("0.7"), "0.7"},
      {"GermanWholeNumber", 1031, com::Variant(std::int32_t{1234}), "1234"},
      {"EnglishSingle", 1033, com::Variant(0.7f), "0.7"},
      {"EnglishDate", 1033, com::Variant::Date(45000), "3/15/2023"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh page, because the locale is the page's ambient setting and the field
    // reads it through its page.
    auto page = std::make_shared<forms::UserControl>("ctlPage");
    auto field = page->Add(std::make_shared<ctlParameter>("ctlParameter", 1));
    page->SetAmbientLocaleID(c.locale_id);
    field->SetValue(c.value);
    forms::ControlState state;
    field->Describe(state);
    EXPECT_EQ(state.value, c.shown) << c.name;
  }
}

TEST(ParameterField, DescribesWhatARendererShows) {
  auto site = std::make_shared<ctlParamSite>();
  ctlParameter field("ctlParameter", 2);
  // Pictures come from a site's stock collection, so the shown picture resolves to the key
  // "SavedValue".
  field.SetIconSource(site->ImagesPtr());
  field.SetLabelText("Travel");
  field.SetUnitText("mm");
  field.SetParameterTag("SC128Tr%d/Par1");
  field.SetControlType(1);
  field.SetValueFormat("0.0");
  field.SetValue(com::Variant(12.5));
  field.SetIconToolTip("Saved value");
  field.SetStatusIcon(site->Images().Item("SavedValue"));
  field.SetLocked(true);
  field.SetDescriptionText("Travel of the valve (-> Shift+F1)");
  field.AddMenuItem("Help on this parameter\tShift+F1");
  field.AddMenuItem("Second");

  forms::ControlState state;
  field.Describe(state);
  EXPECT_EQ(state.kind, "Parameter");
  EXPECT_EQ(state.index, std::optional<std::int16_t>(2));
  EXPECT_EQ(state.value, "12.5");
  EXPECT_TRUE(state.locked);
  // Attributes come in a fixed order; hwnd is "0" without a window, and menu items are joined by
  // newlines with their tab kept.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"label", "Travel"}, {"unit", "mm"},  {"icon", "SavedValue"}, {"icon_tip", "Saved value"},
      {"tag", "SC128Tr%d/Par1"}, {"type", "1"}, {"format", "0.0"},
      {"description", "Travel of the valve (-> Shift+F1)"}, {"hwnd", "0"},
      {"menu", "Help on this parameter\tShift+F1\nSecond"}};
  EXPECT_EQ(state.attributes, expected);

  forms::ControlState site_state;
  site->Describe(site_state);
  EXPECT_EQ(site_state.image_keys.size(), 13u);
  // The site exposes all thirteen image keys and reads "bound" as "0" because Init never ran.
  EXPECT_EQ(site_state.Attribute("bound"), "0");
}

// A command field the user clicks is one that shows no value of the device;
// one with a unit or a list of values (a test value) is typed into.
TEST(ParameterField, RunsACommandOnlyWhenItShowsNoValueOfTheDevice) {
  struct Case {
    const char* name;
    std::int32_t type;
    const char* unit;
    const char* list;
    bool runs;
  };
  // Only type 5 with neither a unit nor a value list runs a command; a unit or a list makes it a
  // field that is typed into.
  const Case cases[] = {
      {"BareCommand", 5, "", "", true},
      {"CommandWithUnit", 5, "%", "", false},
      {"CommandWithList", 5, "", "0=Off;1=On", false},
      {"ValueField", 1, "", "", false},
      {"Unbound", 0, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctlParameter field("ctlParameter", 1);
    field.SetControlType(c.type);
    field.SetUnitText(c.unit);
    field.SetValueListText(c.list);
    EXPECT_EQ(field.RunsCommand(), c.runs);
    forms::ControlState state;
    field.Describe(state);
    // The describe output carries "1" for a command that runs and an empty string otherwise.
    EXPECT_EQ(state.Attribute("command"), c.runs ? "1" : "");
  }
}

// ---- the help panel -------------------------------------------------------

TEST(ParamHelpPanel, ShowsItsTextForAWindow) {
  ctlParamHelp help;
  // The panel stays hidden until ShowFor is called.
  EXPECT_FALSE(help.Visible());
  help.SetText("Stroke of the valve");
  // ShowFor makes the panel visible, records the window number it was shown for and counts the
  // showing.
  help.ShowFor(17);
  EXPECT_TRUE(help.Visible());
  EXPECT_EQ(help.ShownFor(), 17);
  EXPECT_EQ(help.ShowCount(), 1);
  EXPECT_EQ(help.HelpText(), "Stroke of the valve");
}

}  // namespace
}  // namespace dtm::testing
