#pragma once
// The page's configurable vocabulary: texts, status prompts, window sizes and captions, and picture
// paths, read once from the UI configuration file and looked up by name (case ignored, first
// record of a name wins).
#include <windows.h>

#include <string>
#include <vector>

class UIConfig {
 public:
  struct PictureItem {
    std::wstring name, type, path;
  };
  struct TextItem {
    std::wstring name, type, value;
  };
  struct PromptItem {
    std::wstring name, pictureName, textName;
  };
  struct WinItem {
    std::wstring name, iconName, captionName;
    int width = 0;
    int height = 0;
  };

  // Reads the four tables below the root element `rootName`. True at once when already loaded;
  // false, with every table empty, when the file cannot be loaded (a later call tries again).
  bool Load(const std::wstring& path, const std::wstring& rootName);
  void Clear();
  bool IsLoaded() const { return loaded_ != 0; }

  // The text with every backslash-n turned into a line feed; `out` is untouched when not found.
  bool GetText(const std::wstring& name, std::wstring& out) const;
  bool GetPicturePath(const std::wstring& name, std::wstring& out) const;
  // The picture through the UI kit's picture loader; a bitmap the caller owns, or null.
  HBITMAP LoadPicture(const std::wstring& name) const;
  bool GetPrompt(const std::wstring& name, PromptItem& out) const;
  HBITMAP LoadPromptPicture(const std::wstring& name) const;
  bool GetPromptText(const std::wstring& name, std::wstring& out) const;
  bool GetWin(const std::wstring& name, WinItem& out) const;
  int GetWinWidth(const std::wstring& name) const;   // -1 when not found
  int GetWinHeight(const std::wstring& name) const;  // -1 when not found
  bool GetWinCaption(const std::wstring& name, std::wstring& out) const;

 private:
  bool ReadPictures(const std::wstring& path, const std::wstring& elementPath);
  bool ReadTexts(const std::wstring& path, const std::wstring& elementPath);
  bool ReadPrompts(const std::wstring& path, const std::wstring& elementPath);
  bool ReadWins(const std::wstring& path, const std::wstring& elementPath);

  std::vector<PictureItem> pictures_;
  std::vector<TextItem> texts_;
  std::vector<PromptItem> prompts_;
  std::vector<WinItem> wins_;
  int loaded_ = 0;
};
