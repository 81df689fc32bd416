#pragma once
// The grouped plug-in list of the page: heading rows with counts for the bad-rated, the cleanable
// and the recommended-to-keep plug-ins, two-line plug-in rows with a check box, stars, score or
// vote link, advice and trust link, and detail rows (one per registry category) under an expanded
// plug-in row. The page fills it; clicks come back to the parent as the messages of ListMessages.h.
//
// Split by concern: ListCtrlEx2.cpp rows, groups and detail rows; ListCtrlEx2Paint.cpp painting;
// ListCtrlEx2Mouse.cpp hit areas, clicks, cursor and tooltip.
#include <climits>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/Handles.h"
#include "lists/OwnerDrawList.h"
#include "lists/RowFactsTable.h"
#include "uikit/KitImage.h"

class UIConfig;
struct PluginItem;

class CListCtrlEx2 : public lists::COwnerDrawList {
 public:
  // `config` names the texts and pictures the list paints with (the application's store; may be
  // null, then those texts are empty and no stars are drawn).
  explicit CListCtrlEx2(const UIConfig* config = nullptr);
  ~CListCtrlEx2() override;

  // Uses another configuration store and loads the star pictures it names.
  void SetConfig(const UIConfig* config);
  // Texts are painted only once the page has set its owner pointer.
  void SetOwner(void* owner) { owner_ = owner; }

  // Make sure the group's heading row exists and carries `text`: its row, or -1.
  int SetBadGroupHeader(const std::wstring& text) { return SetGroupHeader(kGroupBad, text); }
  int SetKeepGroupHeader(const std::wstring& text) { return SetGroupHeader(kGroupKeep, text); }
  int SetCleanableGroupHeader(const std::wstring& text) { return SetGroupHeader(kGroupCleanable, text); }

  // Insert a plug-in row into a group: its row, or -1. `countIt` nonzero places the row inside the
  // group's counted rows and raises the heading's count. A caller that has just read the entry's
  // legacy id passes it, and the row's record keeps it without another read of the engine.
  static constexpr int kLegacyIdFromEntry = INT_MIN;
  int AddBadPlugin(IAntiPluginEntry* entry, float sortKey, const std::wstring& name, int countIt,
                   const std::wstring& itemText, int legacyId = kLegacyIdFromEntry) {
    return AddPlugin(kGroupBad, kKindBadPlugin, entry, sortKey, name, countIt, itemText, legacyId);
  }
  int AddKeepPlugin(IAntiPluginEntry* entry, float sortKey, const std::wstring& name, int countIt,
                    const std::wstring& itemText, int legacyId = kLegacyIdFromEntry) {
    return AddPlugin(kGroupKeep, kKindKeepPlugin, entry, sortKey, name, countIt, itemText, legacyId);
  }
  int AddCleanablePlugin(IAntiPluginEntry* entry, float sortKey, const std::wstring& name, int countIt,
                         const std::wstring& itemText, int legacyId = kLegacyIdFromEntry) {
    return AddPlugin(kGroupCleanable, kKindCleanablePlugin, entry, sortKey, name, countIt, itemText, legacyId);
  }

  // Changes a heading's count and text; a count of 1 or less removes the heading.
  void UpdateGroupCount(int group, int delta);
  // Deletes a row with its detail rows and records: 1, or 0 for a row out of range.
  int DeleteRow(int row);
  int DeleteEntryRow(IAntiPluginEntry* entry);
  // First row whose record holds `entry`, or -1.
  int FindEntryRow(IAntiPluginEntry* entry) const;
  // Expands or collapses the detail rows of the plug-in row with this key.
  void ToggleDetails(int key);
  void CollapseAll();
  void ClearAll();
  // Deletes up to `count` rows from the end of the list, keeping the records for ClearAll: the
  // list view frees a row's storage one by one, and thousands of rows at once take longer than a
  // frame under Wine.
  void DeleteLastRows(int count);

  // Asks whether a plug-in recommended to keep should be cleaned all the same: the pressed
  // button's id (1 continue, 2 cancel; 2 without the UI kit).
  static int ConfirmKeepPlugin(HWND owner);

  bool IsShowAllVisible() const { return showAllVisible_ != 0; }
  // Shows or hides the keep heading's show-all link (and repaints the heading).
  void SetShowAllVisible(bool visible);

  // Whether the list has plug-in rows and every one of them is ticked.
  bool AllPluginRowsTicked() const;
  // Told whenever rows come or go or a tick changes; one listener (the header's check-all square).
  void SetTicksListener(std::function<void()> listener) { ticksListener_ = std::move(listener); }

  // Row of the group's heading, or -1.
  int FindHeadingRow(int group) const;
  int FindKeyRow(int key) const;
  bool IsExpandable(int key) const { return expanded_.count(key) != 0; }
  bool IsExpanded(int key) const;
  // The detail record of a detail row.
  bool GetDetailRecord(int row, DetailRecord& out) const;
  SIZE StarSize() const { return starSize_; }
  HWND Tooltip() const { return tooltip_.get(); }
  const std::wstring& TipText() const { return tipText_; }

  // Hit areas of a row, in client coordinates.
  int RowAt(POINT point) const;
  bool InCheckBox(int row, POINT point) const;
  bool InPlusBox(int row, POINT point) const;
  bool InVoteLink(int row, POINT point) const;
  bool InTrustLink(int row, POINT point) const;
  bool InShowAllLink(int row, POINT point) const;

 protected:
  bool OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;
  bool OnReflected(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;
  void DrawRowContents(HDC dc, const DRAWITEMSTRUCT& item) override;
  void OnMeasured() override;
  void OnTicksChanged() override;
  void OnRowInserted(int row) override;
  void OnRowRemoved(int row) override;
  void OnRowsReset() override;

 private:
  // What finding a new row's place reads of every row of its group, kept in row order beside the
  // item data (RowFactsTable.h): a walk over the records themselves (a hash look-up and a string
  // comparison per row) made each insertion cost more the longer the list grew. A row without
  // record has a sort key that compares with nothing (NaN) and no company.
  using RowFacts = lists::RowFacts;
  enum : unsigned char { kFactEntry = 1, kFactRated = 2, kFactHeading = 4 };
  static constexpr int kNoName = -1;
  RowFacts FactsOf(const ListRowRecord& record);
  static RowFacts NoRecordFacts();
  void SetFacts(size_t row, const RowFacts& facts);
  // Stores a new row's record and what its row's facts are.
  void KeepRecord(int row, const ListRowRecord& record);
  int HintSlot(int group) const;

  int SetGroupHeader(int group, const std::wstring& text);
  int AddPlugin(int group, int kind, IAntiPluginEntry* entry, float sortKey, const std::wstring& name, int countIt,
                const std::wstring& itemText, int legacyId);
  int FindInsertPosition(int group, float sortKey, const std::wstring& name, int countIt) const;
  int LoadDetails(IAntiPluginEntry* entry, int rowKey);
  void EraseDetailsOf(int rowKey);
  int NewKey(bool detail);
  bool IsDetailKey(int key) const { return details_.count(key) != 0; }
  void LoadStars();

  // Painting (ListCtrlEx2Paint.cpp).
  struct Fonts;
  // Where each column starts (from the row's left edge) and how wide it is, as laid out now.
  struct ColumnLayout {
    std::vector<int> left;
    std::vector<int> width;
  };
  ColumnLayout ReadColumns() const;
  // Column k of a row whose bounds are `item`.
  static RECT CellOf(const RECT& item, const ColumnLayout& columns, int column);
  void PaintHeadingRow(HDC dc, const RECT& item, int row, const ListRowRecord& record, const Fonts& fonts);
  void PaintPluginRow(HDC dc, const RECT& item, int row, const ListRowRecord& record, const Fonts& fonts,
                      const ColumnLayout& columns);
  void PaintStars(HDC dc, const RECT& cell, const RECT& item, const ListRowRecord& record, const PluginItem& plugin);
  void PaintDetailRow(HDC dc, const RECT& item, const DetailRecord& detail, const Fonts& fonts);
  std::wstring ConfigText(const wchar_t* name) const;
  int HeaderItemWidth(int index) const;

  // Mouse (ListCtrlEx2Mouse.cpp).
  void OnLeftClick(const NMITEMACTIVATE& click);
  void OnRightClick(const NMITEMACTIVATE& click);
  void ToggleCheck(int row);
  bool OnSetCursor();
  void OnMouseMove(UINT message, WPARAM w, LPARAM l);
  void OnMouseLeave();
  std::wstring TipTextAt(POINT point) const;
  bool RefusesZeroWidth(NMHEADERW& change, LRESULT& result) const;
  RECT RowBounds(int row) const;
  RECT SubItemBounds(int row, int column) const;
  LRESULT Notify(UINT message, WPARAM w) const;

  const UIConfig* config_ = nullptr;
  void* owner_ = nullptr;
  KitImage grayStar_;
  KitImage yellowStar_;
  KitImage redStar_;
  SIZE starSize_{0, 0};
  fw::Window tooltip_;
  std::wstring tipText_;
  int tracking_ = 0;
  int settingWidth_ = 0;  // inside LVM_SETCOLUMNWIDTH: the owner's own width, which always passes
  int showAllVisible_ = 1;
  std::map<int, int> expanded_;          // plug-in row key -> expanded flag
  std::map<int, DetailRecord> details_;  // detail key -> record
  std::map<int, int> headingKeys_;       // group -> key of its heading row
  mutable int headingRowHint_[3] = {-1, -1, -1};  // row of each group's heading when last found
  lists::RowFactsTable facts_;
  std::unordered_map<std::wstring, int> nameIds_;
  // Set once a full turn of the shared row keys found none free; cleared when keys are given back.
  bool rowKeysFull_ = false;
  int overflowKey_ = 0;
  std::function<void()> ticksListener_;
  fw::Bitmap plusBox_;
  fw::Bitmap minusBox_;
  lists::MaskedBitmap plusBoxPrepared_;
  lists::MaskedBitmap minusBoxPrepared_;
};
