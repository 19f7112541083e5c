#include "convert/core/work_files.h"

#include <array>

#include "convert/core/log_texts.h"
#include "platform/fs/files.h"
#include "platform/text/codec.h"
#include "platform/text/search.h"

namespace convert {
namespace {

constexpr std::u16string_view kMarkerPaths[] = {
    u"\\BXGYO\\kihon_cvt_ok.txt", u"\\BXDAT\\syosi_cvt_ok.txt",  u"\\BXDAT\\nbook_cvt_ok.txt",
    u"\\BXDAT\\saibook_cvt_ok.txt", u"\\BXDAT\\ztoukei_cvt_ok.txt", u"\\BXGYO\\user_cvt_ok.txt",
    u"\\BXGYO\\kasi_cvt_ok.txt",  u"\\BXGYO\\ktoukei_cvt_ok.txt", u"\\BXGYO\\kkiroku_cvt_ok.txt",
    u"\\BXIDX\\index_cvt_ok.txt"};

constexpr Marker kV4Markers[] = {Marker::kKihon, Marker::kSyosi, Marker::kNbook, Marker::kSaibook, Marker::kZtoukei,
                                 Marker::kUser,  Marker::kKasi,  Marker::kKtoukei, Marker::kKkiroku};
constexpr Marker kV32Markers[] = {Marker::kKihon, Marker::kSyosi, Marker::kNbook, Marker::kZtoukei,
                                  Marker::kUser,  Marker::kKasi,  Marker::kKkiroku};

// The folders the V4.1 programs expect, parents first. The two top folders
// are made only for the older source, whose drive has neither; \BXGYO\BXI
// is where the basic-data step writes settings and code tables.
struct TargetFolder {
  std::u16string_view path;
  bool olderSourceOnly;
};
constexpr TargetFolder kTargetFolders[] = {
    {u"C:\\BX41LENV", false},        {u"C:\\BX41TMP", false},         {u"C:\\BX4FPTMP", false},
    {u"C:\\BX41LENV\\BXZ", false},   {u"\\BXDAT", true},              {u"\\BXDAT\\ZBDATA41", false},
    {u"\\BXDAT\\ZLDATA41", false},   {u"\\BXDAT\\BXZFLAG41", false},  {u"\\BXDAT\\複本41", false},
    {u"\\BXDAT\\廃棄41", false},     {u"\\BXGYO", true},              {u"\\BXGYO\\BXI", false},
    {u"\\BXGYO\\KIDOU41", false},    {u"\\BXGYO\\HAITA41", false},    {u"\\BXGYO\\BXLGS41", false},
    {u"\\BXGYO\\相互41", false},     {u"\\BXGYO\\KASIDASI", false},   {u"\\BXGYO\\KASIKIROKU_A", false},
    {u"\\BXGYO\\KASIKIROKU_B", false}, {u"\\BXGYO\\KASIKIROKU41", false}, {u"\\BXGYO\\KASITOUKEI41", false},
    {u"\\BXGYO\\KASIKOZIN41", false}, {u"\\BXGYO\\YOYAKU", false},    {u"\\BXGYO\\KAIKEI", false},
};

constexpr std::u16string_view kActivationFolders[] = {
    u"\\BXDAT\\ZBDATA41",     u"\\BXDAT\\ZLDATA41",     u"\\BXDAT\\BXZFLAG41",    u"\\BXGYO\\KASIKIROKU_A",
    u"\\BXGYO\\KASIKIROKU_B", u"\\BXGYO\\KASIKIROKU41", u"\\BXGYO\\KASITOUKEI41", u"\\BXGYO\\KASIKOZIN41"};

constexpr std::u16string_view kConvertedFolders[] = {
    u"\\BXDAT\\ZBDATA41",     u"\\BXDAT\\ZLDATA41",     u"\\BXDAT\\BXZFLAG41",    u"\\BXDAT\\複本41",
    u"\\BXDAT\\廃棄41",       u"\\BXGYO\\相互41",       u"\\BXGYO\\KASIKIROKU_A", u"\\BXGYO\\KASIKIROKU_B",
    u"\\BXGYO\\KASIKIROKU41", u"\\BXGYO\\KASITOUKEI41", u"\\BXGYO\\KASIKOZIN41"};

// One level only: the parent must be there (a drive's root always is).
void MakeOneLevel(std::u16string_view path) {
  if (fs::DirectoryExists(path)) return;
  const size_t cut = path.find_last_of(u'\\');
  if (cut == std::u16string_view::npos) return;
  const std::u16string_view parent = path.substr(0, cut);
  const bool root = parent.empty() || (parent.size() == 2 && parent[1] == u':');
  if (root ? (!parent.empty() && !fs::DrivePresent(parent)) : !fs::DirectoryExists(parent)) return;
  (void)fs::CreateDirectories(path);
}

// xcopy /D /E /C /I /Y of one lending folder, or its empty target folder
// when the source has none (not for KASIDASI, whose absence is a failure).
bool MoveOne(std::u16string_view name, bool mayBeMissing) {
  const std::u16string from = u"\\BXDAT\\" + std::u16string(name);
  const std::u16string to = u"\\BXGYO\\" + std::u16string(name);
  if (mayBeMissing && !fs::DirectoryExists(from)) return fs::CreateDirectories(to) == fs::kOk;
  return fs::CopyTree(from, to, fs::TreeCopy{.newerOnly = true, .emptyFolders = true}) >= 0;
}

}  // namespace

std::u16string_view MarkerPath(Marker marker) { return kMarkerPaths[static_cast<size_t>(marker)]; }

std::span<const Marker> StepMarkers(Source source) {
  if (source == Source::kV4) return kV4Markers;
  return kV32Markers;
}

bool MarkerExists(Marker marker) { return fs::FileExists(MarkerPath(marker)); }

int WriteMarker(std::u16string_view path, std::u16string_view conversionDate) {
  return fs::WriteFile(path, text::ToCp932(conversionDate) + "\r\n");
}

void CreateTargetFolders(Source source, const LogSink& log) {
  log(kLogFolders);
  for (const TargetFolder& f : kTargetFolders) {
    if (f.olderSourceOnly && source != Source::kV32) continue;
    MakeOneLevel(f.path);
  }
}

bool TargetFoldersPresent() {
  for (std::u16string_view f : kActivationFolders)
    if (!fs::DirectoryExists(f)) return false;
  return true;
}

int CheckLendingFoldersMoved() { return fs::FileExists(kLendingMovedFile) ? 0 : -1; }

int MoveLendingFolders(std::u16string_view conversionDate, const LogSink& log) {
  log(kLogMoveStart);
  bool ok = MoveOne(u"KASIDASI", false);
  ok = MoveOne(u"YOYAKU", true) && ok;
  ok = MoveOne(u"SOUGO", true) && ok;
  if (ok) ok = WriteMarker(kLendingMovedFile, conversionDate) == fs::kOk;
  if (!ok) {
    log(kLogMoveFailed);
    return -1;
  }
  log(kLogMoveDone);
  return 0;
}

int CopyDuplicateFiles(const LogSink& log) {
  int failure = 0;
  for (int i = 1; i <= 99; ++i) {
    const std::u16string n = text::IntToText(i) + u".txt";
    const std::u16string base = u"\\BXDAT\\hukuhon\\HUKUBASE" + n, huku = u"\\BXDAT\\hukuhon\\HUKU" + n;
    if (!fs::FileExists(base) || !fs::FileExists(huku)) continue;
    int rc = fs::CopyFile(base, u"\\BXDAT\\複本41\\HUKUBASE" + n, false);
    const int rc2 = fs::CopyFile(huku, u"\\BXDAT\\複本41\\HUKU" + n, false);
    if (rc >= 0) rc = rc2;
    log(std::u16string(kLogDuplicateCopy) + text::IntToText(i));
    if (rc < 0) {
      log(std::u16string(kLogStepFailed) + text::IntToText(rc));
      failure = rc;
    }
  }
  return failure;
}

void DeleteConvertedData() {
  for (std::u16string_view f : kConvertedFolders)
    if (fs::DirectoryExists(f)) (void)fs::RemoveTree(f);
}

int SaveList(std::u16string_view path, const text::StringList& list) { return fs::SaveStringList(path, list); }

}  // namespace convert
