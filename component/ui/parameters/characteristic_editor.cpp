/*
 * Edits a characteristic point by point. The Next and Prev handlers move a current-point index
 * through the points. CheckPoint validates the two text boxes of the point being left, ShowPoint
 * fills the boxes and captions for the point being entered, and DrawCharacteristic redraws the
 * chart. Entered values go into the working arrays m_PointX and m_PointY, which ShowPoint loads
 * from the data set when editing starts. Only leaving the last point with a valid entry writes
 * them all back through WritePoints. While no point is selected, the boxes are locked and the
 * chart shows the stored values.
 */
#include "component/ui/parameters/characteristic_editor.h"

#include <vector>

#include "component/interfaces/private.h"
#include "platform/com/error.h"
#include "platform/com/format.h"
#include "platform/runtime/context.h"
#include "platform/runtime/dictionary.h"
#include "platform/runtime/parameters.h"

namespace dtm {
namespace {

// Inclusive bounds for every entered x and y; CheckEntry reports anything outside them as out of
// range.
constexpr float kLowest = 0.0F;
constexpr float kHighest = 100.0F;

// An empty variant gives an empty string instead of being converted.
std::string TextOf(const com::Variant& value) { return value.IsEmpty() ? std::string() : value.ToString(); }

// The caption and the tool tip of a language key.
std::string EditorText(runtime::DTMContext& context, const std::string& key) {
  // Both helpers look the key up in the dictionary's "keys" table and differ only in the column
  // they read.
  return TextOf(context.Dictionary().GetValue("keys", key, "text"));
}
std::string EditorTip(runtime::DTMContext& context, const std::string& key) {
  return TextOf(context.Dictionary().GetValue("keys", key, "tooltip"));
}

// A stored point value as a number; a value that is none (a data set may
// hold anything) draws and edits as 0.
double NumberOf(const com::Variant& value) {
  // Non-numeric values and values whose conversion throws both give 0, so a bad stored entry does
  // not stop the chart or the editor from loading.
  try {
    return value.IsNumeric() ? value.ToDouble() : 0.0;
  } catch (const com::ComError&) {
    return 0.0;
  }
}

com::Variant StoredValue(runtime::DTMContext& context, const std::string& path) {
  // This is the same transient value that WritePoints sets, so a point once written reloads as
  // written.
  return context.Parameters().Item(path)->IPrivateDataElement_TransientValue();
}

}  // namespace

// Maps point 0..10 onto the x parameters: 0..2 to Par2..Par4 of SC128Tr4, 3..6 to Par1..Par4 of
// SC128Tr5, and 7..10 to Par1..Par4 of SC128Tr6. For example, point 5 gives SC128Tr5/Par3, and any
// other point gives an empty path.
std::string GetPointPathX(std::int32_t point) {
  if (point < 0 || point > 10) return "";
  if (point <= 2) return "SC128Tr4/Par" + std::to_string(point + 2);
  if (point <= 6) return "SC128Tr5/Par" + std::to_string(point - 2);
  return "SC128Tr6/Par" + std::to_string(point - 6);
}

// The y paths follow the same pattern, shifted by one: 0..3 to SC128Tr7/Par1..Par4, 4..7 to
// SC128Tr8/Par1..Par4, and 8..10 to SC128Tr9/Par1..Par3. For example, point 5 gives SC128Tr8/Par2.
std::string GetPointPathY(std::int32_t point) {
  if (point < 0 || point > 10) return "";
  if (point <= 3) return "SC128Tr7/Par" + std::to_string(point + 1);
  if (point <= 7) return "SC128Tr8/Par" + std::to_string(point - 3);
  return "SC128Tr9/Par" + std::to_string(point - 7);
}

CharacteristicEditor::CharacteristicEditor(Controls controls,
                                           std::function<runtime::DTMContext*()> context)
    : controls_(std::move(controls)), context_(std::move(context)) {}

// Clears both indices; controls and working arrays are left as they are.
void CharacteristicEditor::Reset() {
  m_CurrentPoint = kNoPoint;
  m_RequestedPoint = kNoPoint;
}

// ---- Steps --------------------------------------------------------------------------------

void CharacteristicEditor::cmdNext_Click() {
  // From no point to point 0, on through 10, and from 10 back to none.
  m_RequestedPoint = static_cast<std::int16_t>((m_CurrentPoint + 2) % 12 - 1);
  // Worked through: a current of -1 gives (1 % 12) - 1 = 0, 3 gives 4, and 10 gives (12 % 12) - 1
  // = -1. Leaving is refused while the shown entries fail CheckPoint, so the user stays on the
  // point with the marked box.
  if (!CheckPoint()) return;
  // ShowPoint must run before m_CurrentPoint is updated, because it detects the start of editing,
  // and reloads the working copy, from the old current point still being below 0.
  ShowPoint();
  m_CurrentPoint = m_RequestedPoint;
  DrawCharacteristic();
}

void CharacteristicEditor::cmdPrev_Click() {
  // ShowPoint disables Prev while no point is selected, so here the current point is a real one;
  // from point 0 the request is -1.
  m_RequestedPoint = static_cast<std::int16_t>(m_CurrentPoint - 1);
  // Going back needs only valid numbers: a point out of order may be left
  // to mend its neighbour.
  bool entries_valid = false;
  // Unlike Next, the move goes ahead even when CheckPoint fails the ascending test, because
  // entries_valid is set before that test and the entries are already stored in the working
  // arrays.
  CheckPoint(&entries_valid);
  if (!entries_valid) return;
  ShowPoint();
  m_CurrentPoint = m_RequestedPoint;
  DrawCharacteristic();
}

// Entering a box drops any error mark on it; the other box keeps its mark until the next check.
void CharacteristicEditor::txtParX_GotFocus() {
  runtime::DTMContext* context = context_();
  if (!context) return;
  controls_.txtParX->SetForeColor(kCorrectColor);
  controls_.txtParX->SetToolTipText(EditorTip(*context, "ctlOfflineParams_txtParX_OK"));
}

void CharacteristicEditor::txtParY_GotFocus() {
  runtime::DTMContext* context = context_();
  if (!context) return;
  controls_.txtParY->SetForeColor(kCorrectColor);
  controls_.txtParY->SetToolTipText(EditorTip(*context, "ctlOfflineParams_txtParY_OK"));
}

// ---- The check ------------------------------------------------------------------------------

CharacteristicEditor::Entry CharacteristicEditor::CheckEntry(runtime::DTMContext& context,
                                                             const forms::TextBox& box,
                                                             float& value) const {
  // A number only as the page's locale writes it: no grouping, no other mark.
  double number = 0;
  // A text that does not parse in the page's locale counts as wrong type, as does a number the
  // single-precision conversion rejects; value is written only once the conversion succeeds.
  if (!com::TryParseShownNumber(box.Text(), context.Locale(), number)) return Entry::kWrongType;
  try {
    value = com::Variant(number).ToSingle();
  } catch (const com::ComError&) {
    return Entry::kWrongType;
  }
  // Both bounds are inclusive: 0 and 100 are correct and 100.5 is out of range, though the
  // out-of-range number has still been written to value.
  return value >= kLowest && value <= kHighest ? Entry::kCorrect : Entry::kOutOfRange;
}

void CharacteristicEditor::MarkError(forms::TextBox& box, const std::string& tooltip) {
  box.SetForeColor(kErrorColor);
  box.SetToolTipText(tooltip);
}

// Resets both boxes, so a passing check also clears a mark left on the other box.
void CharacteristicEditor::MarkCorrect(runtime::DTMContext& context) const {
  controls_.txtParX->SetForeColor(kCorrectColor);
  controls_.txtParX->SetToolTipText(EditorTip(context, "ctlOfflineParams_txtParX_OK"));
  controls_.txtParY->SetForeColor(kCorrectColor);
  controls_.txtParY->SetToolTipText(EditorTip(context, "ctlOfflineParams_txtParY_OK"));
}

bool CharacteristicEditor::CheckPoint(bool* entries_valid) {
  runtime::DTMContext* context = context_();
  if (!context) return false;
  // With no point selected there is nothing to check, which lets Next leave the idle state;
  // entries_valid stays unset, which keeps Prev from moving here.
  if (m_CurrentPoint < 0) return true;

  // Both entries are tested, so both can be marked at once. A correct
  // entry keeps whatever mark it has until the check passes as a whole.
  float x = 0;
  float y = 0;
  const Entry x_entry = CheckEntry(*context, *controls_.txtParX, x);
  if (x_entry == Entry::kWrongType) {
    MarkError(*controls_.txtParX, EditorTip(*context, "ctlOfflineParams_txtParX_ErrType"));
  } else if (x_entry == Entry::kOutOfRange) {
    MarkError(*controls_.txtParX, EditorTip(*context, "ctlOfflineParams_txtParX_ErrRng"));
  }
  const Entry y_entry = CheckEntry(*context, *controls_.txtParY, y);
  if (y_entry == Entry::kWrongType) {
    MarkError(*controls_.txtParY, EditorTip(*context, "ctlOfflineParams_txtParY_ErrType"));
  } else if (y_entry == Entry::kOutOfRange) {
    MarkError(*controls_.txtParY, EditorTip(*context, "ctlOfflineParams_txtParY_ErrRng"));
  }
  // If either entry fails, the method returns before anything is stored, and entries_valid stays
  // false.
  if (x_entry != Entry::kCorrect || y_entry != Entry::kCorrect) return false;
  if (entries_valid) *entries_valid = true;

  const auto current = static_cast<std::size_t>(m_CurrentPoint);
  m_PointX[current] = x;
  m_PointY[current] = y;
  // The x values rise from point to point; an equal x is allowed. The
  // entries stay stored, so going back to mend the neighbour keeps them.
  if (current >= 1 && x < m_PointX[current - 1]) {
    // Only the previous point is compared. With point 2 at x = 25, an x of 20 for point 3 is
    // refused and 25 is accepted; a following point lower than this x is caught when that point is
    // checked.
    MarkError(*controls_.txtParX, EditorTip(*context, "ctlOfflineParams_txtParX_ErrAsc"));
    return false;
  }
  // Only a correct last point writes the whole working copy to the data set, whichever button
  // leaves it.
  if (m_CurrentPoint == kPoints - 1) WritePoints(*context);
  MarkCorrect(*context);
  return true;
}

void CharacteristicEditor::WritePoints(runtime::DTMContext& context) {
  // Each write stands alone: one element that cannot be had costs only its
  // own value and notice.
  auto write = [&context](const std::string& path, float value) {
    try {
      const DataElementPtr element = context.Parameters().Item(path);
      element->IPrivateDataElement_TransientValue(com::Variant(value));
      // Each element is announced as changed right after it is set, so a later failing write does
      // not hide the earlier ones.
      context.Parameters().NotifyChanged(element, "");
    } catch (const com::ComError&) {
    }
  };
  for (std::int16_t n = 0; n < kPoints; ++n) {
    write(GetPointPathX(n), m_PointX[static_cast<std::size_t>(n)]);
    write(GetPointPathY(n), m_PointY[static_cast<std::size_t>(n)]);
  }
}

// ---- Showing --------------------------------------------------------------------------------

void CharacteristicEditor::ShowPoint() {
  runtime::DTMContext* context = context_();
  if (!context) return;
  forms::CommandButton& next = *controls_.cmdNext;
  // The Next caption names what the click will do: Set from idle, Next for the inner points, and
  // Ready on the last point, whose check writes the data.
  if (m_RequestedPoint == kNoPoint) {
    next.SetCaption(EditorText(*context, "ctlOfflineParams_cmdNext_Set"));
    next.SetToolTipText(EditorTip(*context, "ctlOfflineParams_cmdNext_Set"));
  } else if (m_RequestedPoint >= 0 && m_RequestedPoint < kPoints - 1) {
    next.SetCaption(EditorText(*context, "ctlOfflineParams_cmdNext_Next"));
    next.SetToolTipText(EditorTip(*context, "ctlOfflineParams_cmdNext_Next"));
  } else if (m_RequestedPoint == kPoints - 1) {
    next.SetCaption(EditorText(*context, "ctlOfflineParams_cmdNext_Ready"));
    next.SetToolTipText(EditorTip(*context, "ctlOfflineParams_cmdNext_Ready"));
  }

  const com::Locale& locale = context->Locale();
  if (m_RequestedPoint >= 0) {
    std::size_t shown = static_cast<std::size_t>(m_RequestedPoint);
    // The start of editing is detected from the old current point, not the requested one;
    // reloading on any other move would drop entries not yet written.
    if (m_CurrentPoint < 0) {
      // Editing starts: the working copy comes from the data set.
      for (std::int16_t n = 0; n < kPoints; ++n) {
        const auto at = static_cast<std::size_t>(n);
        m_PointX[at] = static_cast<float>(NumberOf(StoredValue(*context, GetPointPathX(n))));
        m_PointY[at] = static_cast<float>(NumberOf(StoredValue(*context, GetPointPathY(n))));
      }
      // A start always shows point 0 from the freshly loaded copy.
      shown = 0;
    }
    // at() checks the index, so a requested point beyond the arrays throws instead of reading past
    // them.
    controls_.txtParX->SetText(com::Variant(m_PointX.at(shown)).ToString(locale));
    controls_.txtParY->SetText(com::Variant(m_PointY.at(shown)).ToString(locale));
  } else {
    controls_.txtParX->SetText("");
    controls_.txtParY->SetText("");
  }

  // With no point selected, the boxes are locked, Prev is disabled and the labels read plain "x"
  // and "y"; point 3 labels them "x3" and "y3".
  const bool idle = m_RequestedPoint == kNoPoint;
  controls_.cmdPrev->SetEnabled(!idle);
  controls_.txtParX->SetLocked(idle);
  controls_.txtParY->SetLocked(idle);
  const std::string number = idle ? std::string() : std::to_string(m_RequestedPoint);
  controls_.lblParX->SetCaption("x" + number);
  controls_.lblParY->SetCaption("y" + number);
  // A newly shown point always starts with both boxes unmarked.
  MarkCorrect(*context);
}

// Re-shows the current point, or the idle state, by requesting it again; nothing is checked or
// drawn.
void CharacteristicEditor::ShowCurrentPoint() {
  m_RequestedPoint = m_CurrentPoint;
  ShowPoint();
}

// ---- Drawing --------------------------------------------------------------------------------

void CharacteristicEditor::DrawReferenceLine() {
  // Draws a straight reference line: point n is sampled with value n * 10 at time n * 10, so point
  // 4 sits at (40, 40).
  controls::Trend& chart = *controls_.Trend1;
  chart.Reset(0);
  chart.SetHold(true);
  for (std::int16_t n = 0; n < kPoints; ++n) {
    chart.SetSampleTime(0, n * 10.0);
    chart.SampleValue(0, n * 10.0);
  }
  chart.SetHold(false);
}

void CharacteristicEditor::DrawCharacteristic() {
  runtime::DTMContext* context = context_();
  if (!context) return;
  controls::Trend& chart = *controls_.Trend1;
  chart.SetHold(true);
  std::vector<double> xs(kPoints);
  std::vector<double> ys(kPoints);
  for (std::int16_t n = 0; n < kPoints; ++n) {
    const auto at = static_cast<std::size_t>(n);
    // With no point selected, the chart shows the stored values, so right after Ready it shows
    // what WritePoints has just stored; during editing it shows the working copy, including
    // entries not yet written.
    if (m_CurrentPoint == kNoPoint) {
      xs[at] = NumberOf(StoredValue(*context, GetPointPathX(n)));
      ys[at] = NumberOf(StoredValue(*context, GetPointPathY(n)));
    } else {
      xs[at] = m_PointX[at];
      ys[at] = m_PointY[at];
    }
  }
  const std::vector<std::int32_t> flags(kPoints, 0);
  chart.SetX(0, 0, xs);
  chart.SetY(0, 0, ys, flags, true);
  chart.SetHold(false);
}

}  // namespace dtm
