#pragma once
// The suite's UI kit (Skivra.dll): three entry objects and the objects they hand out.
// (Slots are named so that no windows.h macro such as MessageBox or DrawState renames them.)
// Every object is owned by the kit except where a slot says otherwise.
#include <msxml2.h>

#include "contracts/Slots.h"

// A button record is 68 bytes: the id, then at most 31 wide characters and their terminator. The kit
// walks an array of them 68 bytes apart.
struct KitButton {
  int id;
  wchar_t text[32];
};
static_assert(sizeof(KitButton) == 68, "KitButton is 68 bytes");

struct IKitLayout {
  CONTRACT_RESERVED(0);
  CONTRACT_RESERVED(1);
  CONTRACT_RESERVED(2);
  CONTRACT_RESERVED(3);
  // flags: 1 follow width, 2 follow height, 4 keep the distance to the right edge, 8 to the bottom.
  virtual int CONTRACT_CALL Anchor(int controlId, int flags) = 0;  // 4
};

struct IKitSkin {
  CONTRACT_RESERVED(0);
  CONTRACT_RESERVED(1);
  CONTRACT_RESERVED(2);
  virtual int CONTRACT_CALL SetValue(int value) = 0;            // 3
  CONTRACT_RESERVED(4);
  virtual int CONTRACT_CALL SetText(const wchar_t* text) = 0;  // 5: may carry inline marks
  CONTRACT_RESERVED(6);
  CONTRACT_RESERVED(7);
  CONTRACT_RESERVED(8);
  CONTRACT_RESERVED(9);
  CONTRACT_RESERVED(10);
  virtual int CONTRACT_CALL SetFlag(int flag) = 0;  // 11
  CONTRACT_RESERVED(12);
  virtual int CONTRACT_CALL SetColour(COLORREF colour) = 0;  // 13
  CONTRACT_RESERVED(14);
  CONTRACT_RESERVED(15);
  CONTRACT_RESERVED(16);
  virtual int CONTRACT_CALL SetMargins(int a, int b, int c, int d) = 0;  // 17
};

struct IKitFonts {
  virtual HFONT CONTRACT_CALL GetFont(int bold) = 0;  // 0: owned by the kit
};

struct IKitPictures {
  CONTRACT_RESERVED(0);
  CONTRACT_RESERVED(1);
  // A new bitmap the caller owns, or null. Relative paths are relative to the folder of "Brambix.xml".
  virtual HBITMAP CONTRACT_CALL Load(const wchar_t* path) = 0;  // 2
};

struct IKitImage {
  virtual int CONTRACT_CALL IsEmpty() = 0;                                   // 0
  virtual int CONTRACT_CALL GetSize(SIZE* out) = 0;                          // 1
  CONTRACT_RESERVED(2);
  virtual int CONTRACT_CALL LoadFile(const wchar_t* path, int flags) = 0;    // 3
  virtual int CONTRACT_CALL DrawImageState(HDC dc, const RECT* bounds, int x, int y, int state) = 0;  // 4
  // Draws state 0, only its leftmost `width` pixels.
  virtual int CONTRACT_CALL DrawClipped(HDC dc, const RECT* bounds, int x, int y, int width) = 0;  // 5
  CONTRACT_RESERVED(6);
  // State s of a strip loaded with state width w is the strip's columns s*w to (s+1)*w.
  virtual int CONTRACT_CALL LoadResource(HMODULE module, int id, const wchar_t* type, int stateWidth) = 0;  // 7
};

struct IKitPackage {
  CONTRACT_RESERVED(0);
  CONTRACT_RESERVED(1);
  CONTRACT_RESERVED(2);
  CONTRACT_RESERVED(3);
  virtual int CONTRACT_CALL GetPackedSize(int zero, const wchar_t* path) = 0;  // 4: <= 0 none
  virtual int CONTRACT_CALL ReadPacked(int zero, const wchar_t* path, void* buffer, int size) = 0;  // 5
};

// The object of GetSkivra.
struct ISkivra {
  CONTRACT_RESERVED(0);
  CONTRACT_RESERVED(1);
  virtual int CONTRACT_CALL RegisterPage(HWND page) = 0;  // 2
  CONTRACT_RESERVED(3);
  virtual int CONTRACT_CALL SkinWindow(HWND window, int kind) = 0;  // 4: a dialog itself is kind 0
  virtual int CONTRACT_CALL SetResourceModule(HMODULE module) = 0;  // 5
  CONTRACT_RESERVED(6);
  virtual IKitLayout* CONTRACT_CALL GetLayout(HWND window) = 0;  // 7: or null
  // kind 10000 colours and settings, 10701 rich title; 0 ok.
  virtual int CONTRACT_CALL GetSkinObject(HWND window, int kind, IKitSkin** out) = 0;  // 8
  CONTRACT_RESERVED(9);
  CONTRACT_RESERVED(10);
  CONTRACT_RESERVED(11);
  virtual IKitFonts* CONTRACT_CALL GetFonts() = 0;        // 12
  virtual IKitPictures* CONTRACT_CALL GetPictures() = 0;  // 13
  // style 0 one OK, 1 OK and Cancel; low byte may add 0x30 (exclamation); answer 1 OK, 2 Cancel.
  virtual int CONTRACT_CALL ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, int style) = 0;  // 14
  // Answer: the pressed button's id; 2 when closed otherwise.
  virtual int CONTRACT_CALL MessageBoxButtons(HWND owner, const wchar_t* text, const wchar_t* caption,
                                              int count, const KitButton* buttons, int style) = 0;  // 15
  CONTRACT_RESERVED(16);
  CONTRACT_RESERVED(17);
  CONTRACT_RESERVED(18);
  CONTRACT_RESERVED(19);
  CONTRACT_RESERVED(20);
  virtual IKitImage* CONTRACT_CALL CreateImage() = 0;             // 21
  virtual void CONTRACT_CALL ReleaseImage(IKitImage** image) = 0;  // 22: sets *image to null
  CONTRACT_RESERVED(23);
  CONTRACT_RESERVED(24);
  CONTRACT_RESERVED(25);
  CONTRACT_RESERVED(26);
  virtual IKitPackage* CONTRACT_CALL GetPackage() = 0;  // 27: or null
  CONTRACT_RESERVED(28);
  CONTRACT_RESERVED(29);
  // A new, empty DOM document; the caller owns one reference.
  virtual HRESULT CONTRACT_CALL CreateXmlDocument(IXMLDOMDocument** out) = 0;  // 30
};

struct IKitCaption {
  virtual void CONTRACT_CALL Release() = 0;                                     // 0
  virtual int CONTRACT_CALL Attach(HWND window) = 0;                            // 1
  virtual int CONTRACT_CALL SetRect(int left, int top, int right, int bottom) = 0;  // 2
  CONTRACT_RESERVED(3);
  CONTRACT_RESERVED(4);
  CONTRACT_RESERVED(5);
  virtual int CONTRACT_CALL SetCaption(const wchar_t* text) = 0;  // 6
  CONTRACT_RESERVED(7);
  virtual int CONTRACT_CALL Draw(RECT* out, HDC dc, int a, int b, int c) = 0;  // 8: called with 4, 4, 101
  CONTRACT_RESERVED(9);
  CONTRACT_RESERVED(10);
  CONTRACT_RESERVED(11);
  CONTRACT_RESERVED(12);
  CONTRACT_RESERVED(13);
  CONTRACT_RESERVED(14);
  CONTRACT_RESERVED(15);
  virtual int CONTRACT_CALL TipAt(int x, int y, wchar_t* buffer, int capacity) = 0;  // 16: nonzero: a tip
};

// Slots 0 to 32 of the second and third entry objects, which the page never calls.
struct IKitReserved33 {
  CONTRACT_RESERVED(0);
  CONTRACT_RESERVED(1);
  CONTRACT_RESERVED(2);
  CONTRACT_RESERVED(3);
  CONTRACT_RESERVED(4);
  CONTRACT_RESERVED(5);
  CONTRACT_RESERVED(6);
  CONTRACT_RESERVED(7);
  CONTRACT_RESERVED(8);
  CONTRACT_RESERVED(9);
  CONTRACT_RESERVED(10);
  CONTRACT_RESERVED(11);
  CONTRACT_RESERVED(12);
  CONTRACT_RESERVED(13);
  CONTRACT_RESERVED(14);
  CONTRACT_RESERVED(15);
  CONTRACT_RESERVED(16);
  CONTRACT_RESERVED(17);
  CONTRACT_RESERVED(18);
  CONTRACT_RESERVED(19);
  CONTRACT_RESERVED(20);
  CONTRACT_RESERVED(21);
  CONTRACT_RESERVED(22);
  CONTRACT_RESERVED(23);
  CONTRACT_RESERVED(24);
  CONTRACT_RESERVED(25);
  CONTRACT_RESERVED(26);
  CONTRACT_RESERVED(27);
  CONTRACT_RESERVED(28);
  CONTRACT_RESERVED(29);
  CONTRACT_RESERVED(30);
  CONTRACT_RESERVED(31);
  CONTRACT_RESERVED(32);
};

// The object of GetSkivra2.
struct ISkivra2 : IKitReserved33 {
  virtual IKitCaption* CONTRACT_CALL CreateCaption() = 0;  // 33: the caller releases it (its slot 0)
};

// The object of GetSkivra3.
struct ISkivra3 : IKitReserved33 {
  CONTRACT_RESERVED(33);
  CONTRACT_RESERVED(34);
  CONTRACT_RESERVED(35);
  // Like ISkivra slot 15, but the text may carry inline marks [.]key=value;key=value[/.]
  // (keys bold true/false, size in points) that change the look of the text after them.
  virtual int CONTRACT_CALL MessageBoxMarked(HWND owner, const wchar_t* text, const wchar_t* caption,
                                             int count, const KitButton* buttons, int style) = 0;  // 36
};

using GetSkivraFn = ISkivra*(__stdcall*)();
using GetSkivra2Fn = ISkivra2*(__stdcall*)();
using GetSkivra3Fn = ISkivra3*(__stdcall*)();
