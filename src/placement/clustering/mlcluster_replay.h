// The replay script of a hierarchy (the parameter setters and one load_mlcluster line per
// record), and the one way the commands that read such lines add a record: every member checked
// first, then the record, its level, its lookup entries, its box and its place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "placement/clustering/mlclusters.h"

// Writes the body of the replay script of step fs. 0, or -1 after its WARNING/ERROR line.
int export_mlclusters(FILE* f, int fs);

// One member of a record to be made, with its area.
struct mlmember_spec {
  mlobject object;
  double area = 0;
  std::string name;
};

// A member given by name and type word ("(component)", "(mlcluster)", "(SDP)"); false after its
// ERROR line. A member cluster must exist and have no parent.
bool resolve_mlcluster_member(const std::string& name, const std::string& type, mlmember_spec& out, int fs);

// What a new record's box is given: the sizing flags and values, and a place when `place`.
struct mlrecord_setup {
  int hgiven = 0, wgiven = 0, argiven = 0, ugiven = 0;
  double height = 0, width = 0, aspectratio = 0, utilisation = 0;
  bool place = false;
  double x = 0, y = 0;
  int reference = 0;
  bool physical = true;  // false: no box, name or place until the physical set-up
};

// Appends record mlclustersnum at level number `level` (the highest present, or one above it)
// with the checked members. The record is undone and false returned after the sizing's ERROR
// line; nothing changes then.
bool add_mlcluster_record(const std::string& name, uint64_t level, const std::vector<mlmember_spec>& members,
                          const mlrecord_setup& setup, int fs);
// The level a new record may take: the highest present or the one above it; false after the
// ERROR line.
bool check_new_mlcluster_level(uint64_t level, const std::vector<mlmember_spec>& members, int fs);
