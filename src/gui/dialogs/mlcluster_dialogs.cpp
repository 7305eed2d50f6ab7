#include "gui/dialogs/mlcluster_dialogs.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <cstdio>

#include "gui/dialogs/dialog_frame.h"
#include "netlist/tables/flow_step.h"
#include "placement/clustering/mlcluster_build.h"
#include "placement/clustering/mlcluster_editing.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "shell/console_jobs.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

void mlclustersextractaction() {
  if (!netlist_guard()) return;
  struct Widgets {
    GtkWidget *affinity, *upper, *level, *reduction, *final, *members;
  };
  run_dialog(
      "mlclustersextractdialog", "Extract Multi-Level Clusters Parameters:\n\nPlease Specify.", 450, 400,
      [](GtkWidget* box) {
        Widgets w;
        GtkWidget* f = dialog_frame(box, "Multi-Level (ML) Cluster Extraction Algorithm Settings");
        w.affinity = dialog_combo("affinitytype",
                                  {"Largest Fanout Nets", "Net Fanout/(Net Components Area)",
                                   "1/(Net Fanout x Net Components Area)"},
                                  mlaffinitytype);
        dialog_row(f, "Clustering Affinity Type", w.affinity);
        w.upper = dialog_spin("upperareaboundratio", mlupperareaboundratio, 1.5, 30, 0.1, 1, 0.1);
        dialog_row(f, "Area Ratio Bound\n(between Levels)", w.upper);
        w.level = dialog_spin("levelupperareaboundratio", mllevelupperareaboundratio, 1.5, 10, 0.1, 1, 0.1);
        dialog_row(f, "Level Area Ratio Bound\n(same level relative area)", w.level);
        w.reduction = dialog_spin("levelreduction", mllevelreduction, 2, 15, 1, 1, 0.1);
        dialog_row(f, "Reduction per Level", w.reduction);
        w.final = dialog_spin("finallevelclustersnum", double(mlfinallevelclustersnum), 5, 100000, 1, 0);
        dialog_row(f, "Final Level Number/Terminator", w.final);
        w.members = dialog_spin("minimumnumberofmembers", double(mlminimumnumberofmembers), 10, 20000, 1, 0);
        dialog_row(dialog_frame(box, "Post-Extraction Flattening Settings"), "Minimum Number of Members", w.members);
        return w;
      },
      [](const Widgets& w) {
        const int affinity = gtk_combo_box_get_active(GTK_COMBO_BOX(w.affinity));
        const double upper = spin_value(w.upper), level = spin_value(w.level), reduction = spin_value(w.reduction);
        const uint64_t final = uint64_t(spin_value(w.final)), members = uint64_t(spin_value(w.members));
        printf("DEBUG: mlaffinitytypecomboboxvalue = %d\n", affinity);
        printf("DEBUG: mlupperareaboundratiovalue = %.2f\n", upper);
        printf("DEBUG: mllevelupperareaboundratiovalue = %.2f\n", level);
        printf("DEBUG: mllevelreductionvalue = %.2f\n", reduction);
        printf("DEBUG: mlfinallevelclustersnumvalue = %.lu\n", (unsigned long)final);
        printf("DEBUG: mlminimumnumberofmembersvalue = %.lu\n", (unsigned long)members);
        mlaffinitytype = affinity;
        if (affinity == 0) print_info("INFO: Multi-Level Cluster Affinity Type is %d (Largest Fanout (Size) Nets).\n", affinity);
        else if (affinity == 1)
          print_info("INFO: Multi-Level Cluster Affinity Type is %d (Net Fanout(Size)/(Net Components Area).\n", affinity);
        else
          print_info("INFO: Multi-Level Cluster Affinity Type is %d (1/(Net Fanout(Size) x (Net Components Area))).\n",
                     affinity);
        mlupperareaboundratio = upper;
        print_info("INFO: Multi-Level Cluster Area Bound Ratio is %.3f.\n", upper);
        mllevelupperareaboundratio = level;
        print_info("INFO: Multi-Level Cluster Level Area Bound Ratio is %.3f.\n", level);
        mllevelreduction = reduction;
        print_info("INFO: Multi-Level Cluster Reduction Value is %.3f.\n", reduction);
        mlfinallevelclustersnum = final;
        print_info("INFO: Multi-Level Cluster Final Number Value is %ld.\n", long(final));
        mlminimumnumberofmembers = members;
        print_info("INFO: Multi-Level Cluster Minimum Number of Members is %lu.\n", (unsigned long)members);
        // The parameters stay stored when the checks refuse them.
        const int step = currentflowstep;
        if (!check_mlcluster_parameters(step)) {
          errordialog("ERROR: Invalid Multi-Level Clusters Parameters.\n");
          return;
        }
        run_on_console_thread([step] { build_mlclusters(step); });
      });
}

void mlclustersremoveaction() {
  const int step = currentflowstep;
  run_on_console_thread([step] { remove_mlclusters(step); });
}
