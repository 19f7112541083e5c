#include "tools/demo/demo_drive.h"

#include <algorithm>
#include <string_view>

#include "launcher/menu/menu_lists.h"
#include "launcher/menuindex/menu_files.h"
#include "launcher/start/start_steps.h"
#include "loans/messages/message_files.h"
#include "loans/sougo/lent_list.h"
#include "maintenance/index/index_build_run.h"
#include "maintenance/index/index_dictionaries.h"
#include "maintenance/index/index_writer.h"
#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/codec.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"
#include "platform/proc/clock.h"
#include "platform/text/date_time.h"
#include "runtime/records/arrival_lists.h"
#include "runtime/web/build_check.h"
#include "runtime/records/control_record.h"
#include "runtime/index/key_dictionaries.h"
#include "runtime/frame/launch.h"
#include "runtime/services/operation_log.h"
#include "runtime/services/program_profile.h"
#include "runtime/index/search_key.h"
#include "search/skensaku/dictionary_edits.h"
#include "search/skensaku/synonym_tree.h"
#include "settings/files/free_text.h"
#include "settings/files/user_files.h"
#include "settings/files/web_sharing_settings.h"
#include "testkit/synthetic_catalogue.h"

namespace demo {
namespace {

using Words = std::vector<std::u16string>;

void Check(DemoReport& report, bool ok, std::string_view what) {
  if (!ok) report.failures.emplace_back(what);
}

// A file the drive holds already is kept: the demo data never writes over
// what a user made on it.
bool SaveNew(std::u16string_view path, const text::StringList& list) {
  return fs::FileExists(path) || fs::SaveStringList(path, list) == fs::kOk;
}

text::StringList ListOf(const Words& lines) {
  text::StringList list;
  for (const std::u16string& l : lines) list.Add(l);
  return list;
}

// ---- the word dictionaries and the synonyms -------------------------------------

void WriteDictionaries(DemoReport& report) {
  namespace sk = search::skensaku;
  // Kana words kept whole as keys, and the drop words of the search and of
  // the index builder.
  Check(report, sk::MergeDictionaryFile(runtime::kKanaWordFile, {u"ものがたり", u"おはなし", u"なぞなぞ", u"ロボット",
                                                                 u"コンピュータ", u"サッカー", u"ピアノ"}) == 0,
        "kana-word dictionary");
  const Words drop = {u"の", u"と", u"を", u"に", u"は", u"する"};
  Check(report, sk::MergeDictionaryFile(runtime::kSearchDropWordFile, drop) == 0, "search drop words");
  Check(report, sk::MergeDictionaryFile(runtime::kIndexDropWordFile, drop) == 0, "index drop words");
  // Compounds and their parts; the items of one first unit share a line.
  Check(report, sk::MergeDictionaryFile(runtime::kCompoundWordFile, {u"図書館/図書/館", u"宇宙科学/宇宙/科学",
                                                                     u"日本歴史/日本/歴史", u"海洋探検/海洋/探検"}) == 0,
        "compound dictionary");
  // One standard character a line, its variants after it.
  Check(report,
        SaveNew(runtime::kVariantFile, ListOf({u"高,髙", u"辺,邊,邉", u"斉,齊", u"崎,﨑", u"島,嶋"})),
        "variant dictionary");
  Check(report, SaveNew(runtime::kSingleKanjiFile, ListOf({u"本", u"星", u"海", u"山", u"森", u"虫"})),
        "single-kanji dictionary");
}

void WriteSynonyms(DemoReport& report) {
  namespace sk = search::skensaku;
  // Flag 1: every synonym gets an entry of its own too.
  const Words source = {u"1,宇宙,スペース,コスモス", u"1,恐竜,ダイナソー", u"1,料理,クッキング",
                        u"1,鉄道,電車,汽車",        u"1,音楽,ミュージック", u"0,図書館,ライブラリー",
                        u"1,昆虫,虫",               u"1,天気,気象"};
  Check(report, SaveNew(sk::kSynonymSource, ListOf(source)), "synonym source");
  int processed = 0;
  Check(report, sk::BuildSynonymTree(false, processed) == 0, "synonym tree");
  report.synonymEntries = processed;
}

// ---- the catalogue and its index ---------------------------------------------

void WriteCatalogue(const DemoOptions& options, DemoReport& report) {
  testkit::CreateCatalogueFolders();
  // A drive with a catalogue keeps it, and its index.
  if (fs::FileExists(runtime::kControlRecordFile)) return;
  const auto records =
      testkit::WriteSyntheticCatalogue({.records = options.records, .seed = options.seed, .details = true, .holdings = true});
  report.records = int(records.size());
  // The code tables the holdings catalogue lists (those its codes name).
  const struct {
    std::u16string_view file;
    Words lines;
  } kTables[] = {{u"\\BXGYO\\BXI\\HIMOKU.csv", {u"1,図書費", u"2,学級費", u"3,特別予算", u"4,寄付金"}},
                 {u"\\BXGYO\\BXI\\SIRYOU.csv", {u"1,図書", u"2,AV資料", u"3,雑誌", u"4,その他"}},
                 {u"\\BXGYO\\BXI\\SYUBETU.csv", {u"1,購入", u"2,寄贈"}},
                 {u"\\BXGYO\\BXI\\MISE.csv", {u"1,駅前書店", u"2,中央書房", u"3,みどり堂"}}};
  for (const auto& t : kTables)
    if (!fs::FileExists(t.file))
      Check(report, fs::SaveStringList(t.file, ListOf(t.lines)) == fs::kOk, "code table " + text::ToUtf8(t.file));
  // The last records as new arrivals, newest first, for the holdings
  // catalogue's new-arrivals dialog.
  if (!fs::FileExists(runtime::kNewArrivalFile)) {
    std::vector<runtime::NewArrivalEntry> arrivals;
    for (int n = int(records.size()); n > 0 && n > int(records.size()) - 30; --n) {
      runtime::NewArrivalEntry e;
      e.registrationNumber = n;
      const int year = testkit::SyntheticCodesOf(n).date / 10000;
      e.acceptanceYear = int16_t(year >= 1900 && year <= 2050 ? year : 0);
      e.classGroup = int16_t(n % 10);
      arrivals.push_back(e);
    }
    Check(report, fs::WriteFile(runtime::kNewArrivalFile, runtime::EncodeNewArrivals(arrivals)) == fs::kOk,
          "new arrivals");
  }

  namespace ix = maintenance::index;
  ix::EnsureIndexRoot();
  ix::IndexDictionaries dictionaries;
  dictionaries.Load();
  runtime::OperationLog log;
  log.InitLogEnvironment(28);
  ix::IndexRunSink sink;
  ix::IndexBuildRun run(dictionaries, log, sink);
  run.MakeDateTexts();
  ix::IndexRunInputs inputs;
  inputs.startText = u"1";
  inputs.endText = text::IntToText(options.records);
  inputs.initial = true;
  inputs.noMessages = true;
  Check(report, run.Start(inputs) == 0, "index build run");
  report.indexKeys = run.KeyCount();
}

// ---- menus ----------------------------------------------------------------------

struct OutsideMenu {
  int32_t menuId;
  std::u16string_view program, name, explanation;
};
// The suite's menus outside this system (the stand-in plays them).
constexpr OutsideMenu kOutsideMenus[] = {
    {4, u"bx41helpcenter", u"ヘルプセンター", u"操作の説明や困ったときの手順を見ます"},
    {9, u"bx41kantan", u"かんたんメニュー", u"よく使うメニューを大きなボタンで開きます"},
    {19, u"bx41ztouroku", u"資料登録", u"本を一冊ずつ登録・修正します"},
    {20, u"bx41ikkatusyosi", u"一括書誌登録", u"書誌データをまとめて登録します"},
    {26, u"bx41zhaiki", u"資料廃棄", u"廃棄する本を除籍します"},
    {29, u"bx41dictionary", u"辞書編集", u"検索とインデックスの辞書を編集します"},
    {30, u"bx41counter", u"貸出・返却", u"本の貸出と返却をします"},
    {40, u"bx41bkup", u"バックアップ", u"データを保存します"},
    {44, u"bx41webkensaku", u"Ｗｅｂ検索", u"他の図書館の蔵書を検索します"},
    {48, u"bx41kztou", u"蔵書点検", u"蔵書の点検をします"},
    {56, u"bx41ztksyuukei", u"蔵書統計", u"蔵書の冊数を集計します"},
    {61, u"bx41tokei", u"時計", u"時計を表示します"},
};
// What the menus of this system do, for the menu finder's explanation.
std::u16string_view ExplanationOf(int32_t menuId) {
  switch (menuId) {
    case 5: return u"したいことを入力してメニューを探します";
    case 13: return u"端末どうしでメッセージを送ります";
    case 14: return u"学校名や管理者などを設定します";
    case 15: return u"システム全体の設定をします";
    case 16: return u"この端末の設定をします";
    case 23: return u"本を書名・著者名などで探します";
    case 24: return u"蔵書の目録を見て印刷します";
    case 28: return u"検索のためのインデックスを作成します";
    case 35: return u"他の図書館との相互貸借をします";
    case 39: return u"メニューの更新と管理をします";
    case 41: return u"バックアップからデータを復帰します";
    case 59: return u"メニューの利用者と認証を設定します";
    case 66: return u"お知らせを見ます";
    default: return u"";
  }
}

struct MenuEntry {
  int32_t menuId;
  std::u16string name, programFile, build, date, explanation;
};

std::vector<MenuEntry> SuiteMenus() {
  std::vector<MenuEntry> menus;
  for (const runtime::ProgramProfile& p : runtime::AllProfiles()) {
    if (p.menuId <= 0 || p.programFile.empty()) continue;
    std::u16string build = text::IntToText(p.buildNumber);
    build.insert(0, build.size() < 3 ? 3 - build.size() : 0, u'0');
    menus.push_back({p.menuId, std::u16string(p.menuTitle), std::u16string(p.programFile), build,
                     std::u16string(p.buildDate), std::u16string(ExplanationOf(p.menuId))});
  }
  for (const OutsideMenu& m : kOutsideMenus)
    menus.push_back({m.menuId, std::u16string(m.name), std::u16string(m.program) + u".exe", u"001", u"2019/08/01",
                     std::u16string(m.explanation)});
  std::sort(menus.begin(), menus.end(), [](const MenuEntry& a, const MenuEntry& b) { return a.menuId < b.menuId; });
  return menus;
}

void WriteMenus(DemoReport& report) {
  const std::vector<MenuEntry> menus = SuiteMenus();
  report.menus = int(menus.size());
  fs::CreateDirectories(u"\\BX41\\Menu");
  // The menu list: the release and the date, then a line per menu (mark,
  // number, name, program file, build, explanation, build date, build).
  text::StringList list;
  list.Add(std::u16string(launcher::menu::kDefaultRelease) + u"," + text::FormatYmdSlash(proc::TheClock().Now()));
  for (const MenuEntry& m : menus)
    list.Add(u"+," + text::IntToText(m.menuId) + u"," + m.name + u"," + m.programFile + u"," + m.build + u"," +
             m.explanation + u"," + m.date + u"," + m.build);
  Check(report, SaveNew(launcher::menu::kMenuListFile, list), "menu list");
  // Where each menu's program file is downloaded from: the maker's server.
  text::StringList downloads;
  for (const MenuEntry& m : menus)
    downloads.Add(text::IntToText(m.menuId) + u"," + m.programFile + u"," + m.build + u"," +
                  runtime::WebServerBase() + u"/UpdateMenu/" + m.programFile);
  Check(report, SaveNew(launcher::menu::kDownloadListFile, downloads), "download list");
  Check(report,
        SaveNew(launcher::menu::kReleaseFile, ListOf({std::u16string(launcher::menu::kDefaultRelease)})),
        "release file");

  // The menu index: its edition, then phrases and the menus serving them.
  const Words index = {u"デモ版キーワードリスト",
                       u"本を探す,23,44",
                       u"書名や著者名で本を検索する,23",
                       u"蔵書目録を見る,24",
                       u"蔵書目録を印刷する,24",
                       u"本を登録する,19,20",
                       u"本を貸出する,30",
                       u"本を返却する,30",
                       u"相互貸借で本を借りる,35",
                       u"インデックスを作成する,28",
                       u"辞書を編集する,29",
                       u"データを復帰する,41",
                       u"データをバックアップする,40",
                       u"学校名を設定する,14",
                       u"管理者を設定する,14,59",
                       u"システムを設定する,15",
                       u"端末を設定する,16",
                       u"メニューを更新する,39",
                       u"利用者の認証を設定する,59",
                       u"お知らせを見る,66",
                       u"メッセージを送る,13",
                       u"蔵書点検をする,48",
                       u"蔵書統計を集計する,56",
                       u"本を廃棄する,26"};
  Check(report, SaveNew(launcher::menuindex::kMenuIndexFile, ListOf(index)), "menu index");

  // The shipped default of the menus' access levels: no login asked.
  text::StringList levels;
  for (const MenuEntry& m : menus)
    levels.Add(text::IntToText(m.menuId) + u"," + settings::StoreFreeText(m.name) + u",0");
  Check(report, SaveNew(settings::kDefaultMenuLevelsPath, levels), "menu access levels");
}

// ---- notices ----------------------------------------------------------------------

void WriteNotices(DemoReport& report) {
  using launcher::start::kNoticeFolder;
  fs::CreateDirectories(kNoticeFolder);
  const std::u16string folder = std::u16string(kNoticeFolder) + u"\\";
  struct Notice {
    std::u16string_view name;
    Words lines;
  };
  // One unread (the start menu shows it), two read before.
  const Notice notices[] = {
      {u"ntc_202604011.tx",
       {u"◇デモ用データドライブについて", u"◆このドライブの蔵書・インデックス・メニューはデモ用に作られたものです。",
        u"◆「既読にする」をクリックすると、次回から自動表示されません。"}},
      {u"ntc_202603151.txt", {u"◇新年度の準備", u"◆学年の更新は学校設定から行います。"}},
      {u"ntc_202602011.txt",
       {u"◇インデックスの再作成", u"◆資料をまとめて登録した後は、インデックスを作成して下さい。"}},
  };
  for (const Notice& n : notices) {
    // Read or not, a notice of that name is there already.
    const std::u16string path = folder + std::u16string(n.name);
    const std::u16string other = path.back() == u'x' ? path + u"t" : path.substr(0, path.size() - 1);
    if (!fs::FileExists(other)) Check(report, SaveNew(path, ListOf(n.lines)), "notice");
  }
}

// The earlier versions' folders the converters start from: the V4 lending
// folders they copy below \BXGYO on their first start, and the V3.2 top
// folders the older converter's backup offers to copy.
bool WriteNewBytes(std::u16string_view path, std::string_view bytes) {
  return fs::FileExists(path) || fs::WriteFile(path, bytes) == fs::kOk;
}

// A fixed-size record with CP932 text at `at`, the rest NUL.
std::string Cp932Record(size_t size, std::u16string_view value, size_t at = 0) {
  std::string r(size, '\0');
  const std::string b = text::ToCp932(value);
  r.replace(at, std::min(b.size(), size - at), b.substr(0, size - at));
  return r;
}

// A V4 record: UTF-16LE text, NUL-padded to `size` bytes (holdings 1024,
// bibliographic 4096).
std::string V4HoldingRecord(std::u16string_view t, size_t size = 1024) {
  std::string r(size, '\0');
  for (size_t i = 0; i < t.size() && i < size / 2; ++i) {
    r[i * 2] = static_cast<char>(t[i] & 0xff);
    r[i * 2 + 1] = static_cast<char>(t[i] >> 8);
  }
  return r;
}

void WriteConverterSources(DemoReport& report) {
  for (const char16_t* folder : {u"\\BXDAT\\KASIDASI\\KIROKU-B", u"\\BXDAT\\SOUGO", u"\\BIBDAT\\ZSYOSI",
                                 u"\\BIBGYO\\BXI", u"\\BXDAT\\ZBDATA", u"\\BXDAT\\ZLDATA"})
    Check(report, fs::CreateDirectories(folder) == fs::kOk, "converter source folders");
  // V4: one holdings file whose per-library texts the panel's search adds.
  std::string holdings;
  for (std::u16string_view t : {u"00,000101,$v101,$M1:みどり書店,$Y図書費,$Z図書館・閉架,$F1:文庫棚,$$",
                                u"00,000102,$v102,$M2:さくら書店,$Y寄付,$Z国語,$B大型本,$$"})
    holdings += V4HoldingRecord(t);
  // Their titles, the entries of 101 and 102 that point at them (slots 0
  // and 1), the base record and the two as new arrivals.
  std::string bibs;
  for (std::u16string_view t : {u"00,000101,$v101,$T1星の王子さま,$A1サン＝テグジュペリ,$b953,$$",
                                u"00,000102,$v102,$T1日本の川,$A1山田 太郎,$b452,$$"})
    bibs += V4HoldingRecord(t, 4096);
  std::string entries(100 * 8, '\0');
  std::string arrivals;
  for (char slot : {'\0', '\1'}) {
    entries += std::string{0, 0, slot, 0, 1, 0, 0, 0};
    arrivals += std::string{static_cast<char>(101 + slot), 0, 0, 0, 0, 0, slot, 0, 9, 0, 0, 0, 1, 0} +
                std::string(18, '\0');
  }
  std::string base(128, '\0');
  base[0] = 102;
  base[8] = 2;
  Check(report, fs::CreateDirectories(u"\\BXDAT\\ZENTORY") == fs::kOk &&
                    WriteNewBytes(u"\\BXDAT\\ZBDATA\\BSYOSI0", bibs) &&
                    WriteNewBytes(u"\\BXDAT\\ZLDATA\\LSYOSI0", holdings) &&
                    WriteNewBytes(u"\\BXDAT\\ZENTORY\\Zentory0", entries) &&
                    WriteNewBytes(u"\\BXDAT\\Ebase", base) && WriteNewBytes(u"\\BXDAT\\新着.bxi", arrivals),
        "V4 converter sources");
  // V3.2: the school values, two binary code tables and one record file.
  std::string shops = Cp932Record(22, u"");
  shops += Cp932Record(22, u"ひかり書店", 4);
  shops[22] = 10;
  shops[22 + 3] = 1;
  const std::string himoku = Cp932Record(12, u"") + Cp932Record(12, u"図書費") + Cp932Record(12, u"消耗品");
  // Two items (state "A") with their titles, the base record and the
  // second as a new arrival.
  std::string syosi;
  for (std::u16string_view t : {u",$Tはらぺこあおむし,$A エリック,$b726,$MG 書店,$Y図書費,$Z社会,$$",
                                u",$T宇宙のふしぎ,$b440,$Mひかり書店,$B未設定,$F絵本棚,$$"}) {
    syosi += Cp932Record(2048, t, 80);
    syosi[syosi.size() - 2048 + 32] = 'A';
  }
  const std::string syosiBase = std::string{2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
  const std::string syosiArrivals = std::string{2, 0, 0, 0, 4, 0, 0, 0};
  Check(report,
        SaveNew(u"\\BIBGYO\\BXI\\school.bxi", ListOf({u"12", u"南中学校", u"", u"3", u"5", u"40"})) &&
            WriteNewBytes(u"\\BIBGYO\\BXI\\SYOTEN.bxi", shops) &&
            WriteNewBytes(u"\\BIBGYO\\BXI\\HIMOKU.BXI", himoku) &&
            WriteNewBytes(u"\\BIBDAT\\ZSYOSI\\SYOSI.00", syosi) &&
            WriteNewBytes(u"\\BIBDAT\\BXZBASE", syosiBase) && WriteNewBytes(u"\\BIBGYO\\新着", syosiArrivals),
        "V3.2 converter sources");
}

std::string Le16(int v) { return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)}; }
std::string Le32(int32_t v) { return Le16(v & 0xffff) + Le16((v >> 16) & 0xffff); }

// The school year of the set-up day: April to March.
int SchoolYearNow() {
  const text::DateTime now = proc::TheClock().Now();
  return now.month >= 4 ? now.year : now.year - 1;
}

// A V4 lending state: on loan or reserved, the borrower, lent and due.
std::string V4LendingState(bool onLoan, bool reserved, int32_t borrower, int32_t lent, int32_t due) {
  std::string b(32, '\0');
  b[0] = onLoan ? 1 : 0;
  b[1] = reserved ? 1 : 0;
  b[2] = 5;
  b[3] = 1;
  b.replace(8, 20, Le32(borrower) + Le32(0) + Le32(lent) + Le32(due) + Le32(0));
  b.replace(28, 2, Le16(1));
  b[30] = 1;
  return b;
}

// The V4 lending sources beside the catalogue: three students' borrower
// records, books 101 (on loan) and 102 (on loan and reserved), last year's
// counters and two months of lending records, below \BXDAT\KASIDASI where
// the converter moves them from; and the lending statistics of this year.
void WriteV4LendingSources(DemoReport& report) {
  const int year = SchoolYearNow(), last = year - 1;
  // The old version keeps year groups S00 to S19 only.
  const std::u16string yy = text::ZeroPad(std::min(last % 100, 19), 2), ys = text::IntToText(year), ls = text::IntToText(last);
  const std::u16string folder = u"\\BXDAT\\KASIDASI\\";
  const std::u16string users = folder + u"S" + yy;
  const auto id = [&](int serial) { return u"1041" + yy + text::ZeroPad(serial, 4); };
  struct Student {
    int serial, grade, cls, seat;
    std::u16string_view name;
  };
  const Student students[] = {{3, 1, 2, 17, u"佐藤　花"}, {4, 1, 2, 18, u"鈴木　太郎"}, {5, 1, 3, 4, u"田中　陽子"}};
  // The old school values: number 41, the demo's name, six years kept.
  bool ok = fs::CreateDirectories(users) == fs::kOk && fs::CreateDirectories(folder + u"E00") == fs::kOk &&
            SaveNew(u"\\BXGYO\\BXI\\school.txt", ListOf({u"0,41", u"1,デモ小学校", u"2,6"}));
  for (const Student& s : students) {
    const std::u16string g = text::IntToText(s.grade), k = text::IntToText(s.cls), seat = text::IntToText(s.seat);
    ok = SaveNew(users + u"\\" + id(s.serial),
                 ListOf({u"0,1", u"1," + id(s.serial), u"3,1", u"4," + g, u"5," + k, u"6," + seat,
                         u"7," + std::u16string(s.name), u"11," + g + u"," + k + u"," + seat})) &&
         ok;
  }
  const int32_t lent = year * 10000 + 301, due = year * 10000 + 315;
  const int32_t reader = text::ToIntC(id(3)), other = text::ToIntC(id(4));
  ok = WriteNewBytes(folder + u"KASI_0", V4LendingState(true, false, reader, lent, due) +
                                             V4LendingState(true, true, other, lent, due)) &&
       ok;
  std::string info(2416, '\0');
  info.replace(4, 8, Le16(2) + Le16(0) + Le16(5) + Le16(0));
  info.replace(14, 6, Le16(2) + Le16(2) + Le16(1));
  ok = WriteNewBytes(folder + u"kasiinfo." + ls, info) && ok;
  // A month file: UTF-16LE with the mark, event, number, date, borrower.
  const auto month = [&](int m, const Words& lines) {
    std::u16string t;
    for (const std::u16string& l : lines) t += l + u"\r\n";
    const std::u16string path = folder + u"KIROKU-B\\" + ls;
    return fs::CreateDirectories(path) == fs::kOk &&
           WriteNewBytes(path + u"\\" + text::IntToText(m) + u".txt", "\xff\xfe" + text::ToUtf16Le(t));
  };
  ok = month(5, {u"3,101," + ls + u"0510," + id(3), u"4,101," + ls + u"0517," + id(3)}) &&
       month(6, {u"3,102," + ls + u"0602," + id(4), u"3,101," + ls + u"0605," + id(5),
                 u"4,102," + ls + u"0609," + id(4)}) &&
       ok;
  Check(report, ok, "V4 lending sources");
  // Statistics: books 101 and 102 (entries 0 and 1 of list 0) with their
  // counts, a day of loans and a general user's year.
  const std::u16string stats = u"\\BXGYO\\KASITOUKEI\\" + ys;
  std::string k(13112 * 135, '\0');
  k.replace(13112 * 134 + 22, 4, Le16(3) + Le16(12));
  k.replace(13112 * 134 + 40, 2, Le16(1));
  std::string userkasi(512 * 8, '\0');
  userkasi.replace(512 * 7 + 2, 2, Le16(3));
  userkasi.replace(512 * 7 + 26, 6, Le16(5) + Le16(30) + Le16(29));
  Check(report,
        fs::CreateDirectories(stats) == fs::kOk && fs::CreateDirectories(u"\\BXDAT\\SENTORY") == fs::kOk &&
            WriteNewBytes(stats + u"\\ttk0", std::string("\x04\x0a\x09", 3) + std::string(9, '\0') +
                                                 std::string("\x02\x03\x01", 3) + std::string(9, '\0')) &&
            WriteNewBytes(u"\\BXDAT\\SENTORY\\Sentory0", Le32(101) + Le32(102) + std::string(4000 - 8, '\0')) &&
            WriteNewBytes(stats + u"\\Ktoukei", k) && WriteNewBytes(folder + u"E00\\userkasi.bxi", userkasi) &&
            SaveNew(folder + u"E00\\3041000007", ListOf({u"0,1"})),
        "V4 statistics sources");
}

// A V3.2 user record: number (grade, class, seat), kind, name of 16 bytes.
std::string V32UserRecord(int32_t number, char kind, std::u16string_view name) {
  std::string n = text::ToCp932(name);
  n.resize(16, ' ');
  return Le32(number) + std::string{kind, '\0'} + n + std::string(2, '\0');
}
std::string V32LendingRecord(int32_t registration, int32_t borrower, int32_t date, int event) {
  return Le32(registration) + Le32(borrower) + Le32(date) + std::string{static_cast<char>(event)} + std::string(3, '\0');
}

// The V3.2 lending sources: last year's pupils and a teacher, books 1 (on
// loan) and 2 (on loan and reserved), and January's lending records.
void WriteV32LendingSources(DemoReport& report) {
  const int year = SchoolYearNow(), last = year - 1;
  const int32_t yy = last % 100;
  const std::u16string folder = u"\\BIBGYO\\貸出";
  std::string flags = Le32(yy * 1000 + 1) + Le32(year * 10000 + 110) + std::string(2, '\0') + "\x20" +
                      std::string(13, '\0');
  flags += Le32(yy * 1000 + 2) + Le32(year * 10000 + 112) + std::string(2, '\0') + "\x20\x02" + std::string(12, '\0');
  const int32_t january = year * 10000 + 120;
  Check(report,
        fs::CreateDirectories(folder + u"\\" + text::IntToText(last)) == fs::kOk &&
            WriteNewBytes(folder + u"\\名前." + text::ZeroPad(yy, 2),
                          V32UserRecord(0, '\0', u"") + V32UserRecord(30412, 'a', u"高橋　一郎") +
                              V32UserRecord(20105, 'b', u"木村　花子") + V32UserRecord(20304, '*', u"消去")) &&
            WriteNewBytes(folder + u"\\名前.88", V32UserRecord(0, '\0', u"") + V32UserRecord(105, 't', u"山本　先生")) &&
            WriteNewBytes(u"\\BIBGYO\\BXZflag", flags) &&
            WriteNewBytes(folder + u"\\" + text::IntToText(last) + u"\\貸出記録.01",
                          V32LendingRecord(1, yy * 1000 + 1, january, 2) + V32LendingRecord(2, 88001, january, 2) +
                              V32LendingRecord(2, 88001, january + 2, 5)),
        "V3.2 lending sources");
}

// The message board's group on the data drive itself, as a shared drive:
// the school list, a message waiting in the own inbox, and received, read
// and sent messages with a borrow request of the search among them.
void WriteMessages(DemoReport& report) {
  settings::WebSharingRead read;
  // A school that set its sharing up keeps it.
  if (settings::LoadWebShareSettings(read) == settings::kWebSharingMissing) {
    settings::WebSharingSettings sharing;
    sharing.ftp = false;
    sharing.dataDrive = u"D";
    sharing.ownRegion = u"1,北地区";
    Check(report, settings::SaveWebSharingSettings(sharing) == 0, "sharing settings");
  }
  Check(report,
        fs::CreateDirectories(u"D:\\env") == fs::kOk &&
            SaveNew(u"D:\\env\\user.txt", ListOf({u"1,デモ小学校,1,北地区", u"2,東小学校,1,北地区",
                                                u"3,西中学校,1,北地区"})),
        "group school list");
  struct Message {
    std::u16string_view path;
    Words lines;
    bool request;
  };
  const Message messages[] = {
      {u"D:\\Message\\001\\003260410091500M.txt", {u"来週の読書週間の資料、ありがとうございました。"}, false},
      {u"\\BXGYO\\Message\\RECVbox\\002260408103000M.txt",
       {u"図鑑を３冊お返しします。", u"明日の便で届く予定です。"}, false},
      {u"\\BXGYO\\Message\\RECVbox\\003260401140000A.tx_", {u" > 貸出期間の延長は可能でしょうか。", u"可能です。"}, false},
      {u"\\BXGYO\\Message\\RECVbox\\002msg260409120000Q.txt",
       {u"東小学校 から デモ小学校様への借受依頼です。", u"   対象資料：恐竜のなぞ", u"   登録番号：15",
        u"   依頼日　：2026/4/9"},
       true},
      {u"\\BXGYO\\Message\\SENDbox\\003260331150000M.txt", {u"貸出期間の延長は可能でしょうか。"}, false},
  };
  for (const Message& m : messages) {
    const std::u16string path(m.path);
    // A message there already, read (".tx_") or not, stays as it is.
    const std::u16string other = path.substr(0, path.size() - 1) + (path.back() == u't' ? u"_" : u"t");
    if (fs::FileExists(path) || fs::FileExists(other)) continue;
    fs::CreateDirectories(path.substr(0, path.rfind(u'\\')));
    text::StringList lines = ListOf(m.lines);
    // The board writes UTF-16 with the mark; the search's requests are CP932.
    const std::string bytes = m.request ? lines.SaveToBytes(text::Encoding::kCp932) : loans::EncodeMessage(lines.Text());
    Check(report, fs::WriteFile(path, bytes) == fs::kOk, "message");
  }
}

// ---- the public pages' templates ------------------------------------------------------

// The page editor's templates in \BX41\WEBinfo: plain HTML of our own,
// UTF-16LE with the mark as the editor writes its pages, no script. The
// editor replaces the line after the one holding a marker; where the value
// sits in an attribute (the title, the keywords, a colour, an image, a
// link) the marker comment stands just before the tag that opens it, so the
// value line may be replaced whole and the page stays valid.
std::vector<std::u16string> PageHead(std::u16string_view title, std::u16string_view keywords) {
  return {u"<!DOCTYPE html>",
          u"<html lang=\"ja\">",
          u"<head>",
          u"<!-- 公開用ページのひな形：目印の次の行を書き換えます -->",
          u"<!-- pagetitle --><title>",
          std::u16string(title),
          u"</title>",
          u"<!-- keyword --><meta name=\"keywords\" content=\"",
          std::u16string(keywords),
          u"\">",
          u"<style>",
          u"body { margin: 0; font-family: sans-serif; color: #222; }",
          u".page { max-width: 48em; margin: 0 auto; padding: 1em 2em; min-height: 20em; }",
          u"h1 { font-size: 1.6em; margin-bottom: 0.2em; }",
          u"h2 { font-size: 1.2em; font-weight: normal; }",
          u"</style>",
          u"</head>",
          u"<!-- bkcolor --><body style=\"background-color:",
          u"#f4f5cb",
          u"\">",
          u"<!-- bkimage --><div class=\"page\" style=\"background-image: url(",
          u"haikei.jpg",
          u")\">",
          u"<h1>",
          u"<!-- schlname -->",
          u"図書館",
          u"</h1>"};
}

void WritePageTemplates(DemoReport& report) {
  Check(report, fs::CreateDirectories(u"\\BX41\\WEBinfo") == fs::kOk, "web page folder");
  const auto point = [](std::u16string_view image) {
    return std::vector<std::u16string>{u"<!-- pointimage --><img src=\"", std::u16string(image),
                                       u"\" alt=\"\" width=\"16\" height=\"16\">"};
  };
  struct Page {
    std::u16string_view path;
    std::vector<std::u16string> lines;
  };
  std::vector<Page> pages;
  {
    std::vector<std::u16string> l = PageHead(u"新着図書", u"図書館,新着図書");
    for (std::u16string_view line : {u"<h2>", u"<!-- expl -->", u"新着図書のご案内", u"</h2>", u"<p>データ更新日：",
                                     u"<!-- kousindate -->", u"2026/4/1", u"</p>", u"<p>"})
      l.emplace_back(line);
    for (std::u16string& line : point(u"book1.gif")) l.push_back(line);
    for (std::u16string_view line : {u"<a href=\"tosyo.txt\">新着図書の一覧（tosyo.txt）</a>", u"</p>", u"</div>",
                                     u"</body>", u"</html>"})
      l.emplace_back(line);
    pages.push_back({u"\\BX41\\WEBinfo\\sintyaku_.html", std::move(l)});
  }
  {
    std::vector<std::u16string> l = PageHead(u"図書検索", u"図書館,蔵書検索");
    for (std::u16string_view line : {u"<h2>", u"<!-- expl -->", u"蔵書の検索", u"</h2>", u"<p>データ更新日：",
                                     u"<!-- kousindate -->", u"2026/4/1", u"</p>", u"<p>"})
      l.emplace_back(line);
    for (std::u16string& line : point(u"book2.gif")) l.push_back(line);
    for (std::u16string_view line : {u"<a href=\"index.txt\">検索用データ（index.txt）</a>", u"</p>", u"</div>",
                                     u"</body>", u"</html>"})
      l.emplace_back(line);
    pages.push_back({u"\\BX41\\WEBinfo\\kensaku_.html", std::move(l)});
  }
  {
    std::vector<std::u16string> l = PageHead(u"図書館の蔵書公開", u"図書館,蔵書公開");
    for (std::u16string_view line : {u"<h2>", u"<!-- expl -->", u"蔵書の公開", u"</h2>", u"<p>"}) l.emplace_back(line);
    for (std::u16string& line : point(u"book1.gif")) l.push_back(line);
    for (std::u16string_view line :
         {u"閲覧用プログラムが読むファイル：", u"</p>", u"<ul>", u"<li>", u"<!-- infolink --><a href=\"",
          u"koukaiinfo.txt", u"\">公開設定</a>", u"</li>", u"<li>", u"<!-- datalink --><a href=\"", u"webindex.txt",
          u"\">検索データ</a>", u"</li>", u"</ul>", u"</div>", u"</body>", u"</html>"})
      l.emplace_back(line);
    pages.push_back({u"\\BX41\\WEBinfo\\tosyokoukai_.html", std::move(l)});
  }
  for (const Page& page : pages) {
    text::StringList list;
    list.AddLines(page.lines);
    Check(report, WriteNewBytes(page.path, list.SaveToBytes(text::Encoding::kUtf16Le)), "web page template");
  }
}

// ---- loan desk --------------------------------------------------------------------

// The group's partner schools and a few items borrowed from them, one lent
// to a pupil and one deleted; a drive's own files are kept.
void WriteLoanDesk(DemoReport& report) {
  for (const char16_t* folder : {u"\\BXGYO\\相互41", u"\\BXGYO\\KASIDASI\\相互41"}) fs::CreateDirectories(folder);
  const std::u16string partners = u"\\BXGYO\\BXI\\sougouser.txt";
  if (!fs::FileExists(partners))
    Check(report,
          fs::SaveStringList(partners, ListOf({u"014,川辺小学校,2,南地区", u"052,緑町中学校,3,西地区",
                                               u"108,港南小学校,2,南地区"})) == fs::kOk,
          "partner schools");
  const std::u16string list = u"\\BXGYO\\相互41\\kariuke.txt";
  if (fs::FileExists(list)) return;
  Check(report,
        fs::SaveStringList(list, ListOf({u"*4,20260408,1052000031,,星座の図鑑,443,052:緑町中学校,20260508,20260501",
                                         u"1,20260405,1014000321,9784052012345,動物のくらし,489,014:川辺小学校,"
                                         u"20260505,20260425",
                                         u"2,20260406,1108000999,,海のいきもの,481,108:港南小学校,20260506,20260426",
                                         u"3,20260407,6000000003,,手作りおもちゃ,507,052:緑町中学校,20260507,20260427"})) ==
            fs::kOk,
        "borrowed items");
  Check(report,
        fs::SaveStringList(u"\\BXGYO\\KASIDASI\\相互41\\1014000321.txt",
                           ListOf({u"1014000321", u"1", u"1", u"0", u"1001010021", u"1年1組21席 デモ花子", u"1",
                                   u"20260505", u"20260410", u"20260425"})) == fs::kOk,
        "on-loan file");
}

// A few of the school's own items lent to partner schools, two on loan,
// one returned and one deleted, each titled from the drive's own catalogue
// so that its barcode looks up the same item; a drive's list is kept.
void WriteLentItems(DemoReport& report) {
  const std::u16string list = u"\\BXGYO\\相互41\\kasidasi.txt";
  if (fs::FileExists(list)) return;
  struct Lent {
    std::u16string_view number;
    int32_t item;
    std::u16string_view partner, lent, due, state, note;
  };
  // In text order, as the desk writes it.
  const Lent kLent[] = {
      {u"*3", 15, u"108:港南小学校", u"20260320", u"20260410", u"返却/20260408", u""},
      {u"1", 12, u"014:川辺小学校", u"20260401", u"20260501", u"貸出中", u""},
      {u"2", 27, u"052:緑町中学校", u"20260402", u"20260502", u"返却/20260409", u"表紙に傷あり"},
      {u"4", 31, u"108:港南小学校", u"20260410", u"20260510", u"貸出中", u""},
  };
  Words lines;
  for (const Lent& l : kLent) {
    std::u16string barcode = text::IntToText(l.item);
    barcode.insert(0, 12 - barcode.size(), u'0');
    barcode[0] = u'1';
    barcode[5] = u'1';
    // The dialog's own look-up, so that scanning the barcode shows the same.
    loans::sougo::OwnItem found = loans::sougo::LookUpOwnItem(barcode);
    if (found.state <= 0 || found.title.empty()) found.title = u"図書" + text::IntToText(l.item);
    std::u16string line = std::u16string(l.number) + u"," + barcode;
    for (std::u16string_view field : {std::u16string_view(found.title), std::u16string_view(found.classNumber), l.partner,
                                      l.lent, l.due, l.state, l.note})
      line += u"," + settings::StoreFreeText(field);
    lines.push_back(line + u",,");
  }
  Check(report, fs::SaveStringList(list, ListOf(lines)) == fs::kOk, "lent items");
}

}  // namespace

DemoReport SetUpDemoDrive(const DemoOptions& options) {
  DemoReport report;
  for (const char16_t* folder : {u"\\BXGYO\\BXI", u"\\BXGYO\\BXLGS41", u"\\BXDAT", u"\\BXIDX", u"\\BX41\\Bin",
                                 u"\\BX41\\Menu", u"\\BX41\\Notice"})
    fs::CreateDirectories(folder);
  // The dictionaries first: the index is made with them.
  WriteDictionaries(report);
  WriteSynonyms(report);
  WriteCatalogue(options, report);
  WriteMenus(report);
  WriteNotices(report);
  WriteConverterSources(report);
  WriteV4LendingSources(report);
  WriteV32LendingSources(report);
  WriteMessages(report);
  WriteLoanDesk(report);
  WriteLentItems(report);
  WritePageTemplates(report);
  return report;
}

}  // namespace demo
