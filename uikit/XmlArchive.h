#pragma once
// A small read-only layer over the UI kit's XML document: load a file, walk a slash-separated
// element path from first match to first match, read string and integer attributes.
#include <windows.h>
#include <msxml2.h>

#include <string>

#include "framework/ComPtr.h"

// One element of a selection; empty when the index was out of range or the node was no element.
class CXMLArchiveItem {
 public:
  CXMLArchiveItem() = default;
  CXMLArchiveItem(fw::ComPtr<IXMLDOMNode> node, fw::ComPtr<IXMLDOMElement> element);
  virtual ~CXMLArchiveItem() = default;
  CXMLArchiveItem(const CXMLArchiveItem&) = default;
  CXMLArchiveItem& operator=(const CXMLArchiveItem&) = default;

  bool IsEmpty() const { return !node_ || !element_; }

  // The attribute's text. False, with `out` = `defaultText`, when the attribute is missing or holds
  // no text; false with `out` untouched for an empty name.
  bool GetString(const wchar_t* name, std::wstring& out, const wchar_t* defaultText) const;
  // The attribute read as a number (decimal, or hexadecimal after "0x"); `defaultValue` when it is
  // missing. Always true: a missing attribute and a present one are not told apart.
  bool GetInt(const wchar_t* name, int& out, int defaultValue) const;

 private:
  fw::ComPtr<IXMLDOMNode> node_;
  fw::ComPtr<IXMLDOMElement> element_;
};

// The elements of a selection, in document order. Copies share the node list.
class CXMLArchiveItemList {
 public:
  CXMLArchiveItemList() = default;
  CXMLArchiveItemList(fw::ComPtr<IXMLDOMNodeList> nodes, int count);
  virtual ~CXMLArchiveItemList() = default;
  CXMLArchiveItemList(const CXMLArchiveItemList&) = default;
  CXMLArchiveItemList& operator=(const CXMLArchiveItemList&) = default;

  int GetCount() const { return count_; }
  CXMLArchiveItem GetItem(int index) const;

 private:
  int count_ = 0;
  fw::ComPtr<IXMLDOMNodeList> nodes_;
};

class CXMLArchive {
 public:
  static constexpr int kLoad = 0;  // load an existing document (the only mode there is)

  CXMLArchive(const wchar_t* path, int mode, const wchar_t* declaration);
  virtual ~CXMLArchive() = default;
  CXMLArchive(const CXMLArchive&) = delete;
  CXMLArchive& operator=(const CXMLArchive&) = delete;

  bool IsLoaded() const { return static_cast<bool>(document_); }

  // Every element named by the last component of `path` below the chain of first matches of the
  // earlier ones; components are separated by "/" or "\". Empty on any failure.
  CXMLArchiveItemList SelectItems(const wchar_t* path) const;

 private:
  bool Load();
  bool LoadFile(const std::wstring& path);
  bool LoadPackagedCopy();

  fw::ComPtr<IXMLDOMDocument> document_;
  fw::Bstr path_;
  fw::Bstr declaration_;
  int mode_ = kLoad;
};
