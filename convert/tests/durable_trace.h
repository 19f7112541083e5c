// The order of a program's writes, syncs and markers from its trace
// (BX41_DURABLE_TRACE): every marker of a step must stand on data the disk
// holds, so no record written in place or appended, and no file created,
// may wait for its sync when a marker is written.
#pragma once
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace convert::testing {

inline bool IsStepMarker(const std::string& path) {
  return path.ends_with("_cvt_ok.txt") || path.ends_with("/Ebase41");
}

// Written by the conversion's steps; the log, activation and lock files
// each program keeps as it runs are not step data.
inline bool IsStepData(const std::string& path) {
  if (path.find("/BXDAT/") == std::string::npos && path.find("/BXGYO/") == std::string::npos) return false;
  for (const char* own : {"/BXGYO/BXLGS41/", "/BXGYO/KIDOU41/", "/BXGYO/HAITA41/"})
    if (path.find(own) != std::string::npos) return false;
  return true;
}

// "<marker> over <file>" for each marker written while a file waited for
// its sync (or a created file for its folder's); and how many markers the
// trace holds in `markers`.
inline std::vector<std::string> MarkersOverUnsynced(const std::string& traceFile, int& markers) {
  std::ifstream in(traceFile);
  std::set<std::string> dirty, created;
  std::vector<std::string> faults;
  markers = 0;
  for (std::string line; std::getline(in, line);) {
    const size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string kind = line.substr(0, space), path = line.substr(space + 1);
    const std::string folder = path.substr(0, path.rfind('/'));
    if (kind == "syncall") {
      dirty.clear();
      created.clear();
    } else if (kind == "sync") {
      dirty.erase(path);
    } else if (kind == "syncfolder") {
      created.erase(path);
    } else if (kind == "write" && IsStepData(path)) {
      dirty.insert(path);
    } else if (kind == "create" && IsStepData(path)) {
      created.insert(folder);
    } else if (kind == "replace" && IsStepMarker(path)) {
      ++markers;
      for (const std::string& d : dirty) faults.push_back(path + " over " + d);
      for (const std::string& c : created) faults.push_back(path + " over a new file in " + c);
    }
  }
  return faults;
}

}  // namespace convert::testing
