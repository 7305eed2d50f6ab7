#include "placement/cellgroups/cluster_address.h"

#include <string>

#include "netlist/design/placeable_modules.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cellgroup_ordering.h"
#include "shell/messages.h"
#include "shell/switches.h"

bool get_pmhash_pmhashdepth_cellgroup_from_module_groupname_groupid_flatsortedgroupid_parameters(
    const CommandArgs& args, hashref& module, uint64_t& group, int step) {
  const int m = args.find("-module"), gn = args.find("-groupname"), gi = args.find("-groupid"),
            fl = args.find("-flatsortedgroupid");
  const bool accepted = (m > 0 && (gn > 0 || gi > 0) && fl == 0) || (m == 0 && gn == 0 && gi == 0);
  if (!accepted) return false;
  const int last = args.count() - 1;
  hashref foundmodule;
  uint64_t foundgroup = 0;
  if (m > 0) {
    if (m == last) {
      print_error("ERROR: Invalid, or Unspecified Module Name!\n");
      return false;
    }
    const std::string modulename = args.word(m + 1);
    if (modulename.rfind("-", 0) == 0) return false;
    std::string groupname;
    long groupid = 0;
    if (gn > 0) {
      if (gn == last) {
        print_error("ERROR: Invalid, or Unspecified Group Name!\n");
        return false;
      }
      groupname = args.word(gn + 1);
      if (groupname.rfind("-", 0) == 0) return false;
    } else {
      if (gi == last) {
        print_error("ERROR: Unspecified Group ID!\n");
        return false;
      }
      if (read_number(args.obj(gi + 1), groupid) != number_read::ok) {
        print_error("ERROR: TCL Error reading -groupid argument\n");
        return false;
      }
      if (groupid == 0) {
        print_error("ERROR: Invalid Group ID (0)\n");
        return false;
      }
    }
    if (get_plmodule_and_group_by_name_groupid(modulename, gn > 0 ? &groupname : nullptr,
                                               groupid > 0 ? uint64_t(groupid - 1) : UINT64_MAX, foundmodule,
                                               foundgroup, step) != 1) {
      if (foundmodule.none())
        print_error("ERROR: Specified Module %s, does not exist!\n", modulename.c_str());
      else if (gn > 0)
        print_error("ERROR: Specified Group Name %s, does not exist!\n", groupname.c_str());
      else
        print_error("ERROR: Invalid Group ID %ld!\n", groupid);
      return false;
    }
  } else {
    const int at = fl > 0 ? fl + 1 : 1;
    if (at > last) {
      print_error("ERROR: Unspecified Flat, Sorted Group ID!\n");
      return false;
    }
    long id = 0;
    if (read_number(args.obj(at), id) != number_read::ok) {
      print_error("ERROR: TCL Error reading -flatsortedgroupid argument\n");
      return false;
    }
    if (id < 0 || uint64_t(id) >= get_total_cellgroups(step) ||
        get_plmodule_and_group_by_flatsortedgroupid(uint64_t(id), foundmodule, foundgroup, step) != 1) {
      print_error("ERROR: Invalid Flat, Sorted Group ID %ld!\n", id);
      return false;
    }
  }
  module = foundmodule;
  group = foundgroup;
  return true;
}
