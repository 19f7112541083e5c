// The common dialogs: open, save and colour. They run through the view and
// never change the current directory.
#pragma once
#include <string>

#include "platform/ui/form.h"

namespace ui {

class FileDialog {
 public:
  enum class Mode { kOpen, kSave };
  // Known to its form (Form::FileDialogs) for as long as it lives.
  FileDialog(Form* form, std::u16string name, Mode mode);
  ~FileDialog();
  FileDialog(const FileDialog&) = delete;
  FileDialog& operator=(const FileDialog&) = delete;
  Form* OwnerForm() const { return form_; }
  Mode GetMode() const { return mode_; }
  const std::u16string& Name() const { return name_; }
  // "テキスト|*.txt|すべて|*.*": pairs of a description and patterns.
  const std::u16string& Filter() const { return filter_; }
  void SetFilter(std::u16string f) { filter_ = std::move(f); }
  int FilterIndex() const { return filterIndex_; }   // 1-based
  void SetFilterIndex(int i) { filterIndex_ = i; }
  const std::u16string& DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(std::u16string e) { defaultExt_ = std::move(e); }
  const std::u16string& FileName() const { return fileName_; }
  // Sets the name; a view adds the default extension to a name without one.
  void SetFileName(std::u16string f) { fileName_ = std::move(f); }
  const std::u16string& InitialDir() const { return initialDir_; }
  void SetInitialDir(std::u16string d) { initialDir_ = std::move(d); }
  const std::u16string& Title() const { return title_; }
  void SetTitle(std::u16string t) { title_ = std::move(t); }
  // True when the person chose a file; FileName() then holds it.
  bool Execute();
  // The name with the default extension added when it has none.
  std::u16string WithDefaultExt(std::u16string_view name) const;

 private:
  Form* form_;
  std::u16string name_;
  Mode mode_;
  std::u16string filter_, defaultExt_, fileName_, initialDir_, title_;
  int filterIndex_ = 1;
};

class OpenDialog : public FileDialog {
 public:
  OpenDialog(Form* form, std::u16string name) : FileDialog(form, std::move(name), Mode::kOpen) {}
};

class SaveDialog : public FileDialog {
 public:
  SaveDialog(Form* form, std::u16string name) : FileDialog(form, std::move(name), Mode::kSave) {}
};

class ColorDialog {
 public:
  ColorDialog(Form* form, std::u16string name) : form_(form), name_(std::move(name)) {}
  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  bool Execute();

 private:
  Form* form_;
  std::u16string name_;
  Color color_ = kBlack;
};

}  // namespace ui
