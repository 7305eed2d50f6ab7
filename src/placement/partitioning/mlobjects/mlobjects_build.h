// Building the mlobject connectivity of a flow step: level 0 from the connected-component
// model, every higher level from the level below and the mlclusters of the matching level.
#pragma once

// Extracts the connected-component tables the connectivity of mlobjectsCCtype needs; 0, or -1
// after its ERROR line (deactivated or an invalid type).
int extract_mlobjectsCCs_dependencies(int fs);
// Rebuilds every level of both sides; 1 when built, 0 after its ERROR line.
int create_mlobjectsCCs(int fs);
// The step's graph holds the predecessor side the partitioner reads, extracted with the current
// mlobjectsCCtype (2 or 3): true, or false after the ERROR line that says to extract it again.
bool check_mlobjectsCCs_predecessors(int fs);
// One level of the successor side and, for mlobjectsCCtype 2 and 3, of the predecessor side.
int create_mlobjectsCCs_level(int level, int fs);
// One level of the installed (successor-side) tables with the connections of the current
// mlobjectsCCtype; the port rule decides which ends of a port's net get the connections.
void update_mlobjectsCCs(int level, int portrule, int fs);
