#include "placement/cellgroups/cluster_address.h"

#include <string>

#include "netlist/design/placeable_modules.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cellgroup_ordering.h"
#include "shell/messages.h"
#include "shell/switches.h"

// The group a command addresses: -module with -groupname or -groupid, or -flatsortedgroupid.
// False after its refusal (message and, where the form is wrong, the usage).
bool get_pmhash_pmhashdepth_cellgroup_from_module_groupname_groupid_flatsortedgroupid_parameters(
    const CommandArgs& args, hashref& module, uint64_t& group, int step, bool flatfirstword) {
  const int objc = args.count();
  const int atmodule = args.find("-module"), atname = args.find("-groupname"), atid = args.find("-groupid"),
            atflat = args.find("-flatsortedgroupid");
  if (atmodule > 0 && atflat > 0) return args.usage();
  if (atmodule > 0 && atname == 0 && atid == 0) return args.usage();
  if (atmodule == 0 && (atname > 0 || atid > 0)) return args.usage();
  if (atmodule == 0 && atflat == 0 && !flatfirstword) return args.usage();
  if (atmodule == 0) {
    // Without the switch, the first word is the flat sorted group ID.
    const int at = atflat > 0 ? atflat + 1 : 1;
    if (at >= objc) {
      print_error("ERROR: Unspecified Flat, Sorted Group ID!\n");
      return args.usage();
    }
    long id = 0;
    if (!args.long_at(at, id, "ERROR: TCL Error reading -flatsortedgroupid argument\n")) return false;
    if (id < 0 || get_plmodule_and_group_by_flatsortedgroupid(uint64_t(id), module, group, step) != 1) {
      print_error("ERROR: Invalid Flat, Sorted Group ID %ld!\n", id);
      return false;
    }
    return true;
  }
  if (atmodule + 1 >= objc) {
    print_error("ERROR: Invalid, or Unspecified Module Name!\n");
    return args.usage();
  }
  const std::string modulename = args.word(atmodule + 1);
  if (modulename[0] == '-') return args.usage();
  std::string groupname;
  long id = 0;
  if (atname > 0) {
    if (atname + 1 >= objc) {
      print_error("ERROR: Invalid, or Unspecified Group Name!\n");
      return args.usage();
    }
    groupname = args.word(atname + 1);
    if (groupname[0] == '-') return args.usage();
  } else {
    if (atid + 1 >= objc) {
      print_error("ERROR: Unspecified Group ID!\n");
      return args.usage();
    }
    if (!args.long_at(atid + 1, id, "ERROR: TCL Error reading -groupid argument\n")) return false;
    if (id == 0) {
      print_error("ERROR: Invalid Group ID (0)\n");
      return false;
    }
  }
  const bool byname = atname > 0;
  const int found = get_plmodule_and_group_by_name_groupid(modulename, byname ? &groupname : nullptr,
                                                           id > 0 ? uint64_t(id - 1) : UINT64_MAX, module, group, step);
  if (module.none()) {
    print_error("ERROR: Specified Module %s, does not exist!\n", modulename.c_str());
    return false;
  }
  if (found == 1) return true;
  if (byname)
    print_error("ERROR: Specified Group Name %s, does not exist!\n", groupname.c_str());
  else
    print_error("ERROR: Invalid Group ID %ld!\n", id);
  return false;
}
