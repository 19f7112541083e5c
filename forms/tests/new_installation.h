// The folders and default settings of a new installation, on which the
// form tests start every program.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/text/unicode.h"
#include "testkit/temp_drive.h"

namespace forms_testing {

inline void LayOutNewInstallation(testkit::TempDrive& drive, std::u16string_view schoolNumber) {
  for (std::u16string_view folder :
       {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\BXLGS41", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\KIDOU41", u"D:\\BXDAT",
        u"D:\\BXIDX", u"D:\\BX41\\Bin", u"D:\\BX41\\Menu", u"D:\\BX41\\Notice", u"C:\\BX41LENV"})
    std::filesystem::create_directories(drive.Host(folder));
  drive.WriteCp932(u"D:\\BXGYO\\BXI\\bxsysenv41.txt",
                   u"1,1\r\n2,0\r\n3,0,5\r\n4,0,10,1,1,2,3,5,6,0,0,0,0,0\r\n5,0,10,1,1,1,1,2,3,5,2,7,4,0,\r\n6,3\r\n"
                   u"7,0\r\n8,6\r\n9,0\r\n10,0\r\n");
  drive.WriteCp932(u"D:\\BXGYO\\BXI\\school41.txt",
                   u"1," + std::u16string(schoolNumber) + u"\r\n2,デモ小学校\r\n3,6\r\n");
  std::u16string terminal;
  for (int k = 1; k <= 9; ++k) terminal += text::FromUtf8(std::to_string(k)) + u",0\r\n";
  drive.WriteCp932(u"C:\\BX41LENV\\bxtanmatu.txt", terminal);
  // The lending folders were moved by an earlier run: otherwise the
  // converter's activation tries the move on this bare drive, fails and
  // ends the program, and every dialog after that returns at once.
  drive.WriteCp932(u"D:\\BXGYO\\kasi_dir_idou.txt", u"20261217\r\n");
}

}  // namespace forms_testing
