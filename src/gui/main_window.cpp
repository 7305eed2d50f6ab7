#include "gui/main_window.h"

#include <X11/Xlib.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "gui/dialogs/floorplan_dialogs.h"
#include "gui/dialogs/global_place_dialogs.h"
#include "gui/dialogs/group_dialogs.h"
#include "gui/dialogs/import_wizard.h"
#include "gui/dialogs/load_actions.h"
#include "gui/dialogs/mlcluster_dialogs.h"
#include "gui/dialogs/placement_dialogs.h"
#include "gui/dialogs/save_actions.h"
#include "gui/gui_actions.h"
#include "gui/gui_state.h"
#include "gui/find_dialogs.h"
#include "gui/gp_view.h"
#include "gui/hierarchy_browser.h"
#include "gui/highlights.h"
#include "gui/layout_painter.h"
#include "gui/layout_scene.h"
#include "gui/path_view.h"
#include "placement/displaylist/drawbuffer.h"
#include "shell/evaluation.h"
#include "shell/messages.h"
#include "shell/resource_paths.h"
#include "shell/shell_state.h"
#include "shell/toolkit_loop.h"

GtkWidget* qelwindow = nullptr;
GtkWidget *maincanvas = nullptr, *rhscanvas = nullptr, *currentcanvas = nullptr;
GtkWidget *lhsvpane = nullptr, *rhsvpane = nullptr, *psubhpane = nullptr, *ptophpane = nullptr, *pvbox = nullptr;
GtkWidget *mainframe = nullptr, *rhsframe = nullptr, *flowstepsframe = nullptr, *hierarchybrowserframe = nullptr,
          *pathsframe = nullptr;
GtkWidget *lhsfvbox = nullptr, *rhspvbox = nullptr;
GtkWidget* vpaths[10] = {};
GtkAdjustment *maincanvasvscrollbaradjustment = nullptr, *maincanvashscrollbaradjustment = nullptr,
              *rhscanvasvscrollbaradjustment = nullptr, *rhscanvashscrollbaradjustment = nullptr;
GdkCursor *cursor = nullptr, *cursorbusy = nullptr;

namespace {
GtkActionGroup* qelactiongroup = nullptr;
GtkUIManager* qeluimanager = nullptr;
GtkWidget *pmenu = nullptr, *ptoolbar = nullptr;
bool toolkit_ready = false;

// The toolkit's loop as the main loop: run on the main thread holding the toolkit's lock; ended
// from the loop's own context.
gboolean quit_toolkit_from_main_thread(gpointer) {
  if (gtk_main_level() > 0) gtk_main_quit();
  return G_SOURCE_REMOVE;
}
gboolean mark_toolkit_loop_running(gpointer) {
  mark_main_loop_running();
  return G_SOURCE_REMOVE;
}
void run_toolkit_loop() {
  g_idle_add(mark_toolkit_loop_running, nullptr);
  gdk_threads_enter();
  gtk_main();
  gdk_threads_leave();
}
void quit_toolkit_loop() { gdk_threads_add_idle(quit_toolkit_from_main_thread, nullptr); }

const char* const uisoftwarelicense =
    "Copyright the Talvo project developers.\n\n"
    "This program is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; without even the "
    "implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.";

void quitaction() {
  printf("Thank you. Bye now.\n");
  fflush(stdout);
  request_exit();
  if (gtk_main_level() > 0) gtk_main_quit();
  else quit_main_loop();
}

void helpaction() {
  print_info("INFO: Spawning external PDF viewer.\n");
  const std::string guide = std::string("doc/") + PROGRAM_NAME + "-user-guide.pdf";
  const char* viewer = getenv("PDFVIEWER");
  // The path is quoted: it is one argument whatever it holds.
  std::string quoted = "'";
  for (char c : guide) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  const std::string command = std::string(viewer && *viewer ? viewer : "xdg-open") + " " + quoted;
  const int ignored = system(command.c_str());
  (void)ignored;
}

void aboutaction() {
  GtkWidget* dialog = gtk_about_dialog_new();
  gtk_about_dialog_set_program_name(GTK_ABOUT_DIALOG(dialog), PROGRAM_NAME);
  gtk_about_dialog_set_version(GTK_ABOUT_DIALOG(dialog), TALVO_VERSION);
  gtk_about_dialog_set_comments(GTK_ABOUT_DIALOG(dialog),
                                "Talvo Toolset - Algorithm Exploration Software for Back-End EDA Flows");
  gtk_about_dialog_set_copyright(GTK_ABOUT_DIALOG(dialog), "(c) 2025-2026 the Talvo project developers");
  gtk_about_dialog_set_license(GTK_ABOUT_DIALOG(dialog), uisoftwarelicense);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

void act_zoomin(GtkAction*, gpointer) { zoomin(nullptr); }
void act_zoomout(GtkAction*, gpointer) { zoomout(nullptr); }

#define ACT(fn) G_CALLBACK(+[](GtkAction*, gpointer) { fn(); })
// The single exports find their row by the action's name.
#define SAVEACT G_CALLBACK(+[](GtkAction* a, gpointer) { saveexportaction(gtk_action_get_name(a)); })
#define LISTACT G_CALLBACK(list_action_activated)

const GtkActionEntry entries[] = {
    {"FileMenuAction", nullptr, "_File", nullptr, nullptr, nullptr},
    {"EditMenuAction", nullptr, "_Edit", nullptr, nullptr, nullptr},
    {"ViewMenuAction", nullptr, "_View", nullptr, nullptr, nullptr},
    {"DesignAction", nullptr, "_Design", nullptr, nullptr, nullptr},
    {"StructuredDatapathAction", nullptr, "_Structured Datapath", nullptr, nullptr, nullptr},
    {"FloorplanAction", nullptr, "_Floorplan", nullptr, nullptr, nullptr},
    {"PlacementAction", nullptr, "_Placement", nullptr, nullptr, nullptr},
    {"MLPlacementAction", nullptr, "_Multi-Level Placement", nullptr, nullptr, nullptr},
    {"LegalisationAction", nullptr, "_Legalisation", nullptr, nullptr, nullptr},
    {"TimingAction", nullptr, "_Timing", nullptr, nullptr, nullptr},
    {"SETAction", nullptr, "_SET", nullptr, nullptr, nullptr},
    {"ModesMenuAction", nullptr, "_Tool Modes", nullptr, nullptr, nullptr},
    {"AnalysisAction", nullptr, "_Analysis", nullptr, nullptr, nullptr},
    {"HelpMenuAction", nullptr, "_Help", nullptr, nullptr, nullptr},
    // Import and loads.
    {"ImportWizardAction", "gtk-about", "Invoke _Import\n Wizard", "<control>I", "Import Design Files Wizard", ACT(importaction)},
    {"LoadLEFAction", "gtk-file", "Load _LEF", nullptr, "Load LEF File", ACT(loadlefaction)},
    {"LoadLIBAction", "gtk-file", "Load Li_berty", nullptr, "Load Liberty File", ACT(loadlibaction)},
    {"LoadVERILOGAction", "gtk-file", "Load _Verilog", nullptr, "Load Verilog Netlist", ACT(loadverilogaction)},
    {"LoadDEFAction", "gtk-file", "Load _DEF", nullptr, "Load DEF File", ACT(loaddefaction)},
    {"LoadSTAAction", "gtk-file", "Load _STA Report", nullptr, "Load STA Report", ACT(loadstaaction)},
    {"LoadSDFAction", "gtk-file", "Load SD_F", nullptr, "Load SDF File", ACT(loadsdfaction)},
    {"LoadDesignAction", "gtk-directory", "Load Desi_gn", nullptr, "Load Design", ACT(loaddesignaction)},
    {"SaveDesignAction", "gtk-save-as", "_Save Design", "<alt>S", "Load Design", ACT(savedesignaction)},
    {"SourceTCLAction", "gtk-open", "Source TC_L Script", "<control><shift>L", "Source TCL Script", ACT(sourcetclscriptaction)},
    {"LoadCellGroups", "gtk-open", "Load Structural _Groups TCL Script", "<control><shift>L",
     "Load Structural Groups from TCL Script", ACT(sourcetclscriptaction)},
    {"LoadTopLevelIOPlacementTcl", "gtk-open", "Load Top-Level I/O Pi_n Placement TCL Script", "<control><shift>L",
     "Load Top-Level I/O Pin Placement from TCL Script", ACT(sourcetclscriptaction)},
    {"SaveCellGroups", "gtk-save-as", "Save Structural Groups", nullptr, "Save Structural Groups", SAVEACT},
    {"SaveCellGroupsReport", "gtk-save-as", "Save Structural Groups Report", nullptr, "Save Structural Groups Report", SAVEACT},
    {"SaveCellGroupsComponentsList", "gtk-save-as", "Save Structural Groups Components List", nullptr,
     "Save Structural Groups Components List", SAVEACT},
    {"SaveCellGroupsPlacementTcl", "gtk-save-as", "Save Structural Groups Placement TCL", nullptr,
     "Save Structural Groups Placement TCL", SAVEACT},
    {"SaveCellGroupsParametersTcl", "gtk-save-as", "Save Structural Groups Parameters TCL", nullptr,
     "Save Structural Groups Parameters TCL", SAVEACT},
    {"SaveComponentsPlacementTcl", "gtk-save-as", "Save Components Placement TCL", nullptr,
     "Save Components Placement TCL", SAVEACT},
    {"SaveTopLevelIOPlacementTcl", "gtk-save-as", "Save Top-Level I/O Pin Placement TCL", nullptr,
     "Save Top-Level I/O Pin Placement TCL", SAVEACT},
    {"SaveDEFAction", "gtk-save-as", "Save DE_F", nullptr, "Save DEF File", SAVEACT},
    {"SaveSDPAction", "gtk-save-as", "Save SDP", nullptr, "Save SDP File", SAVEACT},
    {"SaveFloorplanTclAction", "gtk-save-as", "Save Floorplan TCL", nullptr, "Save Floorplan TCL Script", SAVEACT},
    {"QuitAction", "gtk-quit", "_Quit", "<control>Q", "Quit", ACT(quitaction)},
    // Find and highlight.
    {"FindGateAction", "gtk-find", "Find _Gate", "<control><alt>G", "Find a Design Gate", ACT(findgateaction)},
    {"FindNetAction", "gtk-find", "Find _Net", "<control><alt>N", "Find a Design Net", ACT(findnetaction)},
    {"HighlightComponentAction", "gtk-select-color", "_Highlight Component", "<control><alt>H",
     "Highlight a Component in the Layout View", ACT(highlightcomponentaction)},
    {"HighlightClusterAction", "gtk-select-color", "Highlight Cl_uster", "<control>U",
     "Highlight a Cluster in the Layout View", ACT(highlightclusteraction)},
    // View toggles.
    {"LockAspectAction", "gtk-remove", "Lock Aspect _Ratio Enable/Disable", "<shift>L", "Lock Aspect Ratio",
     ACT(lockaspectaction)},
    {"SetPathOffsetAction", "gtk-remove", "Set Path _Offset", "<control><alt>O", "Set Path Offset for Path Buttons",
     ACT(setpathoffsetaction)},
    {"FlipYAction", "gtk-remove", "Shift O_rigin", "<shift>O", "Shift Origin", ACT(flipyaction)},
    {"DrawModuleNamesAction", "gtk-remove", "Draw Module Nam_es", "<alt>A", "Draw Module Names", ACT(drawmodulenamesaction)},
    {"DrawRowsAction", "gtk-remove", "Draw Standard Cell _Rows", "<shift>R", "Draw Standard Cell Rows", ACT(drawrowsaction)},
    {"DrawFlylinesAction", "gtk-remove", "Draw Floorplan _Flylines", "<control><shift>F", "Draw Floorplan Flylines",
     ACT(drawflylinesaction)},
    {"DrawComponentFlylinesAction", "gtk-remove", "Draw _Component Flylines", "<control><shift>C",
     "Draw Component Flylines", ACT(drawcomponentflylinesaction)},
    {"DrawViasAction", "gtk-remove", "Draw _Vias", "<control><shift>V", "Draw Vias", ACT(drawviasaction)},
    {"DrawLevel0GroupBBsAction", "gtk-remove", "Draw Structural Seed Group _BBs", "<control><shift>B",
     "Draw Structural Seed Group BBs", ACT(drawlevel0groupbbsaction)},
    {"DrawBlockagesAction", "gtk-remove", "Draw Bloc_kages", "<control><shift>K", "Draw Blockages", ACT(drawblockagesaction)},
    {"DrawMultiLevelClusterBBsAction", "gtk-remove", "Draw _Multi-Level Clusters BBs", "<control><shift>U",
     "Draw Multi-Level Clusters BBs", ACT(drawmultilevelclusterbbsaction)},
    {"DrawNetCongestionBinsAction", "gtk-remove", "Draw Net C_ongestion Bins", "<control><shift>O",
     "Draw Net Congestion Bins", ACT(drawnetcongestionbinsaction)},
    {"DrawPlacementFillerCellsAction", "gtk-remove", "Draw Placement Fi_ller Cells", "<shift><alt>L",
     "Draw Placement Filler Cells", ACT(drawplacementfillersaction)},
    {"DrawPlacementDensityBinsAction", "gtk-remove", "Draw Placement _Density Bins", "<control><shift>D",
     "Draw Placement Density Bins", ACT(drawplacementdensitybinsaction)},
    {"ClipAction", "gtk-remove", "Draw _Clipping Enable/Disable", "<shift>C", "Draw Clipping", ACT(clipaction)},
    {"DefPathAction", "gtk-remove", "_Path Drawing on Layout Enable/Disable", "<alt>P", "Path Drawing on Layout",
     ACT(defpathaction)},
    {"DrawGatePinsAction", "gtk-remove", "Print Gate Pins _Names in Path Display Enable/Disable", "<control><shift>E",
     "Print Gate Pins Names in Path Display", ACT(drawgatepinsaction)},
    // Zoom.
    {"ZoomInAction", "gtk-zoom-in", "Zoom _In", "<control>plus", "Zoom In", G_CALLBACK(act_zoomin)},
    {"ZoomOutAction", "gtk-zoom-out", "Zoom _Out", "<control>minus", "Zoom Out", G_CALLBACK(act_zoomout)},
    {"ZoomFitAction", "gtk-zoom-fit", "Zoom _Fit", "<control>F", "Zoom Fit", ACT(fit)},
    {"ClearHighlightsAction", "gtk-clear", "_Clear Highlights", "<control>0", "Clear Highlighted Components or Clusters",
     ACT(clearhighlightsaction)},
    // Debug, list and report actions.
    {"DebugAction", "gtk-select-all", "[Alpha Debug _1]", "<control><shift>1", "Debug", LISTACT},
    {"DebugAction2", "gtk-select-all", "[Alpha Debug _2]", "<control><shift>2", "Debug 2", LISTACT},
    {"ReportDesignAction", "gtk-select-all", "Report De_sign", "<control><alt>S", "Report Design", LISTACT},
    {"ListLibraryInformationAction", "gtk-select-all", "List _Library Information", "<shift>L", "List Library Information", LISTACT},
    {"ListVerilogModulesAction", "gtk-select-all", "List Verilog _Modules", "<shift>V", "List Verilog Modules", LISTACT},
    {"ListPhysicalComponentsAction", "gtk-select-all", "List Physical _Components", "<shift><alt>C", "List Physical Components", LISTACT},
    {"ListGatePinsAction", "gtk-select-all", "List _Gate Pins", "<shift>G", "List Gate Pins", LISTACT},
    {"ListSpecialNetsAction", "gtk-select-all", "List Special _Nets", "<shift><alt>S", "List Special Nets", LISTACT},
    {"ListNetsAction", "gtk-select-all", "List _Nets", "<shift>N", "List Nets", LISTACT},
    {"ListTopLevelIOsAction", "gtk-select-all", "List Top-Level _I/Os", "<alt>I", "List Top-Level I/Os", LISTACT},
    {"ListInterComponentTransitiveConnections", "gtk-select-all", "List Inter-Component _Transitive Connections", nullptr, "List Inter-Component Transitive Connections", LISTACT},
    {"ListPathsAction", "gtk-select-all", "List _Paths", "<shift>P", "List Paths", LISTACT},
    // Structural groups.
    {"PlacementGroupExtractAction", "gtk-dialog-info", "Extract Structural Groups", nullptr, "Extract Structural Groups", ACT(placementgroupextractaction)},
    {"ExtractStronglyConnectedSeedGroupsAction", "gtk-dialog-info", "Extract Strongly Connected Seed Groups", nullptr,
     "Extract Strongly Connected Seed Groups", ACT(placementstronglyconnectedgroupextraction)},
    {"PlacementSeedGroupGrowAction", "gtk-execute", "Grow Seed Groups", nullptr, "Grow Seed Groups", ACT(placementseedgroupgrowaction)},
    {"ListCellGroupsSummaryAction", "gtk-select-all", "List Structural Groups Summar_y", "<control>Y", "List Structural Groups Summary", LISTACT},
    {"ListCellGroupsDetailsAction", "gtk-select-all", "List S_tructural Groups Details", "<control><shift>T", "List Structural Groups Details", LISTACT},
    {"PlacementGroupsRemoveAction", "gtk-delete", "Remove Structural Groups", nullptr, "Remove Structural Groups", ACT(placementgroupsremoveaction)},
    // Floorplan.
    {"InitialiseFloorplanAction", "gtk-execute", "Initialise Floorplan", nullptr, "Initialise Floorplan", ACT(initialisefloorplanaction)},
    {"IOPlacementRunAction", "gtk-execute", "Place I/O Pins", nullptr, "Place Top-Level I/O Pins", ACT(ioplacementrunaction)},
    {"ListPlacementModulesAction", "gtk-select-all", "List Placeable _Modules", "<control><alt>M", "List Placeable Modules", LISTACT},
    {"ListPlacementBlockagesAction", "gtk-select-all", "List Placement _Blockages", "<control>B", "List Placement Blockages", LISTACT},
    {"ListPlacedIO", "gtk-select-all", "List Placed Top-Level I/O Pi_ns", "<control><shift>N", "List Placed I/O Pins", LISTACT},
    {"FilterFloorplanModulesAction", "gtk-execute", "Filter Floorplan _Modules", "<shift>M",
     "Automatically Filter the Floorplan Modules, based on their Properties", ACT(filterfloorplanmodulesaction)},
    {"ReportFloorplanAction", "gtk-select-all", "Report F_loorplan", "<alt>L", "Report Floorplan", LISTACT},
    {"ListFloorplanConnectionsAction", "gtk-select-all", "List Floorplan _Connections", "<alt>C", "List Floorplan Connections", LISTACT},
    {"FloorplanRunAction", "gtk-execute", "Run Floorplan", nullptr, "Run Floorplan", ACT(floorplanrunaction)},
    // Placement.
    {"PlacementSetupAction", "gtk-execute", "Placement Setup", nullptr, "Placement Setup", ACT(placementsetupaction)},
    {"ClusterAutoPreplaceAction", "gtk-execute", "Cluster Automatic Pre-Placement", nullptr,
     "Cluster Automatic Pre-Placement", ACT(clusterautopreplaceaction)},
    {"GlobalFlatPlacementAction", "gtk-execute", "Glo_bal Flat Placement", nullptr, "Global Flat Placement",
     ACT(globalflatplacementaction)},
    {"GlobalPlacementAction", "gtk-execute", "_Global SDPs/Clusters Placement", nullptr, "Global Placement",
     ACT(globalplacementaction)},
    {"InitialisePlacementAction", "gtk-execute", "Initialise Placement", nullptr, "Initialise Placement",
     ACT(initialiseplacementaction)},
    {"GroupPlacementRunHPWLIntraAction", "gtk-execute", "Group Placement HPWL Intra", nullptr,
     "Group Placement HPWL Intra", ACT(groupplacementrunHPWLintraaction)},
    {"GroupPlacementRunIntraAction", "gtk-execute", "Group Placement Intra", "<control>0", "Group Placement Intra", ACT(groupplacementrunintraaction)},
    {"GroupPlacementRunAction", "gtk-execute", "Group Placement", nullptr, "Group Placement", ACT(groupplacementrunaction)},
    {"ReportPlacementDensityAction", "gtk-select-all", "Report Placement _Density", "<control>8", "Report Placement Density", ACT(reportplacementdensityaction)},
    {"ReportNetCongestionAction", "gtk-select-all", "Report Net _Congestion", "<control>9", "Report Net Congestion", ACT(reportnetcongestionaction)},
    {"RemoveCongestionMapAction", "gtk-delete", "Remove Congestion _Map", "<control>7", "Remove Congestion Map", ACT(removecongestionmapaction)},
    // Legalisation.
    {"LegaliseClustersBBsAction", "gtk-execute", "Legalise Cluster BBs", nullptr, "Legalise Cluster BBs", ACT(legaliseclustersBBsaction)},
    {"LegaliseComponentsAction", "gtk-execute", "Legalise Components", nullptr, "Legalise Components", ACT(legalisecomponentsaction)},
    {"LegaliseRHComponentsAction", "gtk-execute", "Legalise RH Components", "<control><alt>R", "Legalise RH Components", ACT(legaliseRHcomponentsaction)},
    // Multi-level placement.
    {"MLClustersExtractAction", "gtk-dialog-info", "Extract Multi-Level Clusters", nullptr,
     "Extract Multi-Level Clusters", ACT(mlclustersextractaction)},
    {"ListMLClustersHierarchyAction", "gtk-select-all", "List Multi-Level GP Clusters _Hierarchy", "<control>H", "List Multi-Level Clusters Hierarchy", LISTACT},
    {"ListMLClustersAction", "gtk-select-all", "List Multi-Level GP _Clusters", "<control><alt>C", "List Multi-Level Clusters", LISTACT},
    {"MLClustersRemoveAction", "gtk-delete", "Remove Multi-Level Clusters", nullptr, "Remove Multi-Level Clusters",
     ACT(mlclustersremoveaction)},
    {"GlobalFlatMLPlacementAction", "gtk-execute", "Glo_bal Flat Multi-Level Placement", nullptr,
     "Global Flat Multi-Level Placement", ACT(globalflatmlplacementaction)},
    {"GlobalMLPlacementAction", "gtk-execute", "_Global SDPs/Clusters Multi-Level Placement", nullptr,
     "Global Multi-Level Placement", ACT(globalmlplacementaction)},
    // Timing and SET (inactive).
    {"CreateClockAction", "gtk-execute", "Create Clock", nullptr, "Create Clock", ACT([] {})},
    {"ReportTimingArcDelayAction", "gtk-select-all", "Report Timing Arc Delay", nullptr, "Report Timing Arc Delay", ACT([] {})},
    {"ComputeSTADelayAction", "gtk-execute", "Compute STA Delay", nullptr, "Compute STA Delay", ACT([] {})},
    {"ComputeSTASlackAction", "gtk-execute", "Compute STA Slack", nullptr, "Compute STA Slack", ACT([] {})},
    {"ReportSTAPathsAction", "gtk-select-all", "Report STA Paths", "<shift>P", "Report STA Paths", ACT([] {})},
    {"CreateSTAHistogramsAction", "gtk-select-all", "Create STA Histograms", nullptr, "Create STA Histograms", ACT([] {})},
    {"CreateParticleProfileAction", "gtk-execute", "Create Particle Profile", nullptr, "Create Particle Profile", ACT([] {})},
    {"CreateSETScenarioAction", "gtk-execute", "Create SET Scenario", "<control><alt>C", "Create SET Scenario", ACT([] {})},
    {"ECOSETGenerationAction", "gtk-execute", "ECO SET Generation", "<control><alt>G", "ECO SET Generation", ACT([] {})},
    {"ECOSETPropagationAction", "gtk-execute", "ECO SET Propagation", nullptr, "ECO SET Propagation", ACT([] {})},
    {"ScenarioBasedGenerationAction", "gtk-execute", "Scenario Based Generation", "<control><alt>S",
     "Scenario Based Generation", ACT([] {})},
    {"ScenarioBasedPropagationAction", "gtk-execute", "Scenario Based Propagation", "<control><alt>R",
     "Scenario Based Propagation", ACT([] {})},
    {"FullyAutomatedExhaustiveSETAnalysisAction", "gtk-execute", "Fully Automated Exhaustive SET Analysis",
     "<control><alt>H", "Fully Automated Exhaustive SET Analysis", ACT([] {})},
    {"FullyAutomatedFastSETAnalysisAction", "gtk-execute", "Fully Automated Fast SET Analysis", nullptr,
     "Fully Automated Fast SET Analysis", ACT([] {})},
    {"ProduceSETCircuitSensitivitiesReportAction", "gtk-select-all", "Produce SET Circuit Sensitivities Report", nullptr,
     "Produce SET Circuit Sensitivities Report", ACT([] {})},
    // Tool modes.
    {"GPToolModeAction", "gtk-execute", "_GP Tool Mode", nullptr, "Present GP Results", ACT(gptoolmodeaction)},
    {"singleStepToolModeAction", "gtk-execute", "_Single Step\n Tool Mode", nullptr, "Analyse Paths for a Single Flow Step",
     ACT(singlestepaction)},
    {"multiStepToolModeAction", "gtk-execute", "_Multiple Step\n Tool Mode", nullptr,
     "Analyse Paths for Multiple Flow Steps", ACT(multistepaction)},
    {"DEFDiffToolModeAction", "gtk-execute", "DEF Di_ff\n Tool Mode", nullptr,
     "Analyse DEF File Differences for two Flow Steps", ACT([] {})},
    {"SETToolModeAction", "gtk-execute", "S_ET Tool Mode", nullptr, "SET Tool Mode and View", ACT(settoolmodeaction)},
    // Rulers.
    {"RulerEnableAction", "gtk-remove", "R_uler Enable/Disable", "<control>R", "Ruler", ACT(ruleraction)},
    {"RulerUndoAction", "gtk-remove", "Ruler U_ndo", "<control>Z", "Ruler Undo", ACT(rulerundoaction)},
    {"HelpAction", "gtk-help", "Help", "<control><shift>H", "Manual", ACT(helpaction)},
    {"AboutAction", "gtk-about", "About", "A", "About this Program", ACT(aboutaction)},
};
#undef ACT
#undef LISTACT

// The layout canvas's expose and the 6-second timer only wake the painter; the path canvas is
// drawn here.
gboolean expose(GtkWidget* widget, GdkEventExpose*, gpointer) {
  if (widget == maincanvas) {
    wake_layout_painter();
  } else if (widget == rhscanvas && widget->window) {
    cairo_t* cr = gdk_cairo_create(widget->window);
    draw_path_view(cr);
    cairo_destroy(cr);
  }
  return TRUE;
}

gboolean expose_timer(gpointer) {
  expose(maincanvas, nullptr, nullptr);
  return TRUE;
}

// Painter step 8: the finished frame to the window, under the toolkit lock.
void present_layout_frame() {
  gdk_threads_enter();
  if (maincanvas && maincanvas->window && maincanvas_sf) {
    cairo_t* cr = gdk_cairo_create(maincanvas->window);
    cairo_set_source_surface(cr, maincanvas_sf, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  gdk_threads_leave();
}

// After the display list changed (any thread that may change the design): copy the scene the
// painter needs, then wake it.
void display_list_changed(bool) {
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    capture_layout_scene();
    mark_boundary_rulers();
  }
  refresh();
}

// The spreading loop refreshed the list, or its run ended: the GP graph follows, when shown. A pin
// or cell that another engine moves changes nothing the graph shows, and drawing it runs the plot
// scripts and gnuplot on the engine's thread.
void progress_graphs_changed() {
  if (kessomode == 4 && gp_view_shown()) refreshgpresultsimage();
}

bool layout_view_shown() { return showgui == 1 && qelwindow != nullptr; }

// After a console command: the view follows loads, clears and flow-step changes at once.
void console_command_done() {
  if (!layout_view_shown()) return;
  follow_module_changes();
  display_list_changed(false);
}

GtkWidget* framed_canvas(GtkWidget* frame, GtkWidget* canvas, GtkAdjustment** vadj, GtkAdjustment** hadj,
                         GCallback vscroll, GCallback hscroll) {
  GtkWidget* hbox = gtk_hbox_new(FALSE, 0);
  GtkWidget* vbox = gtk_vbox_new(FALSE, 0);
  *vadj = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 0, 0, 0, 0));
  *hadj = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 0, 0, 0, 0));
  GtkWidget* vbar = gtk_vscrollbar_new(*vadj);
  GtkWidget* hbar = gtk_hscrollbar_new(*hadj);
  g_signal_connect(vbar, "change-value", vscroll, nullptr);
  g_signal_connect(hbar, "change-value", hscroll, nullptr);
  gtk_box_pack_start(GTK_BOX(hbox), canvas, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(hbox), vbar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(vbox), hbox, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(vbox), hbar, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(frame), vbox);
  return vbox;
}

void build_window() {
  qelwindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(qelwindow), PROGRAM_NAME);
  gtk_window_set_default_size(GTK_WINDOW(qelwindow), 800, 600);
  g_signal_connect(qelwindow, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { quitaction(); }), nullptr);
  cursor = gdk_cursor_new(GDK_LEFT_PTR);
  cursorbusy = gdk_cursor_new(GDK_WATCH);

  pvbox = gtk_vbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(qelwindow), pvbox);
  ptophpane = gtk_hpaned_new();
  psubhpane = gtk_hpaned_new();
  lhsvpane = gtk_vpaned_new();
  rhsvpane = gtk_vpaned_new();
  lhsfvbox = nullptr;
  rhspvbox = gtk_vbox_new(FALSE, 0);
  mainframe = gtk_frame_new("Layout View");
  rhsframe = gtk_frame_new("Path View");
  flowstepsframe = gtk_frame_new("Flow Steps");
  hierarchybrowserframe = gtk_frame_new("Hierarchy Browser");
  pathsframe = gtk_frame_new("Paths");
  maincanvas = gtk_drawing_area_new();
  rhscanvas = gtk_drawing_area_new();
  currentcanvas = maincanvas;
  gtk_widget_set_size_request(maincanvas, maincanvasWidth, maincanvasHeight);
  gtk_widget_set_size_request(rhscanvas, rhscanvasWidth, rhscanvasHeight);

  framed_canvas(mainframe, maincanvas, &maincanvasvscrollbaradjustment, &maincanvashscrollbaradjustment,
                G_CALLBACK(maincanvasvscroll), G_CALLBACK(maincanvashscroll));
  framed_canvas(rhsframe, rhscanvas, &rhscanvasvscrollbaradjustment, &rhscanvashscrollbaradjustment,
                G_CALLBACK(rhscanvasvscroll), G_CALLBACK(rhscanvashscroll));
  setupscrolladjustments();
  setuprhscanvasscrolladjustments();

  for (GtkWidget* frame : {mainframe, rhsframe, flowstepsframe, hierarchybrowserframe, pathsframe})
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(pathsframe), rhspvbox);
  for (int i = 0; i < 10; ++i) {
    char label[32];
    snprintf(label, sizeof label, "Path %d", i + 1);
    vpaths[i] = gtk_button_new_with_label(label);
    gtk_widget_set_name(vpaths[i], label);
    g_signal_connect(vpaths[i], "clicked", G_CALLBACK(pathbuttonclicked), nullptr);
    gtk_box_pack_start(GTK_BOX(rhspvbox), vpaths[i], FALSE, FALSE, 0);
  }
  gtk_paned_pack1(GTK_PANED(rhsvpane), rhsframe, TRUE, TRUE);
  gtk_paned_pack2(GTK_PANED(rhsvpane), pathsframe, TRUE, TRUE);
  gtk_paned_set_position(GTK_PANED(rhsvpane), rhscanvasHeight);
  gtk_paned_pack1(GTK_PANED(psubhpane), mainframe, TRUE, TRUE);
  gtk_paned_pack2(GTK_PANED(psubhpane), rhsvpane, TRUE, TRUE);

  for (GtkWidget* canvas : {maincanvas, rhscanvas}) {
    gtk_widget_set_app_paintable(canvas, TRUE);
    gtk_widget_set_double_buffered(canvas, FALSE);
    g_signal_connect(canvas, "expose-event", G_CALLBACK(expose), nullptr);
    gtk_widget_add_events(canvas, GDK_EXPOSURE_MASK | GDK_POINTER_MOTION_MASK | GDK_POINTER_MOTION_HINT_MASK |
                                      GDK_BUTTON_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
    g_signal_connect(canvas, "scroll-event", G_CALLBACK(scroll), nullptr);
    g_signal_connect(canvas, "button-press-event", G_CALLBACK(mousebutton), nullptr);
  }
  g_timeout_add(6000, expose_timer, nullptr);
  g_signal_connect(maincanvas, "size-allocate", G_CALLBACK(resizemaincanvas), nullptr);
  g_signal_connect(rhscanvas, "size-allocate", G_CALLBACK(resizerhscanvas), nullptr);
  gtk_widget_add_events(maincanvas, GDK_POINTER_MOTION_MASK | GDK_BUTTON_RELEASE_MASK);
  g_signal_connect(maincanvas, "motion-notify-event", G_CALLBACK(motionnotify), nullptr);
  g_signal_connect(maincanvas, "button-release-event", G_CALLBACK(buttonrelease), nullptr);

  createflowbuttons();
  gtk_paned_pack1(GTK_PANED(ptophpane), lhsvpane, TRUE, TRUE);
  gtk_paned_pack2(GTK_PANED(ptophpane), psubhpane, TRUE, TRUE);

  create_hierarchybrowser_view();
  GtkWidget* hscroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(hscroll), hierarchybrowser);
  gtk_container_add(GTK_CONTAINER(hierarchybrowserframe), hscroll);
  gtk_widget_set_size_request(hierarchybrowserframe, 200, 300);
  gtk_paned_pack1(GTK_PANED(lhsvpane), hierarchybrowserframe, TRUE, TRUE);
  gtk_paned_pack2(GTK_PANED(lhsvpane), flowstepsframe, TRUE, TRUE);

  qelactiongroup = gtk_action_group_new("Actions");
  gtk_action_group_add_actions(qelactiongroup, entries, G_N_ELEMENTS(entries), nullptr);
  qeluimanager = gtk_ui_manager_new();
  gtk_ui_manager_insert_action_group(qeluimanager, qelactiongroup, 0);
}
}  // namespace

int gui_action_count() { return int(G_N_ELEMENTS(entries)); }

GtkAction* gui_action(const char* name) {
  return qelactiongroup ? gtk_action_group_get_action(qelactiongroup, name) : nullptr;
}

std::string ui_description_path() { return find_resource("ui/quenda-ui.xml"); }

void init_toolkit_threads() {
  // Before any other call of the display library or the toolkit: the console thread and the
  // painter reach them too. A test that builds the window in its own thread does without.
  XInitThreads();
  gdk_threads_init();
}

bool start_gui() {
  printf("Starting %s GUI...\n", PROGRAM_NAME);
  fflush(stdout);
  if (!toolkit_ready) {
    // The locale stays as prepare_locale set it.
    gtk_disable_setlocale();
    if (!gtk_init_check(nullptr, nullptr)) {
      print_error("ERROR: Cannot open a display for the %s GUI.\n", PROGRAM_NAME);
      print_error("ERROR: Cannot start %s Tool!\n", PROGRAM_NAME);
      return false;
    }
    toolkit_ready = true;
    set_toolkit_loop(run_toolkit_loop, quit_toolkit_loop);
  }
  if (qelwindow) return true;
  // Without its description the window would have no menus: no window at all.
  const std::string uifile = ui_description_path();
  if (uifile.empty()) {
    print_error("ERROR: Unable to open file %s/ui/quenda-ui.xml, please properly set the Talvo_INSTALL_DIR shell variable.\n",
                "Talvo_INSTALL_DIR");
    print_error("ERROR: Cannot start %s Tool!\n", PROGRAM_NAME);
    return false;
  }
  build_window();
  set_layout_presenter(present_layout_frame);
  drawbuffer_view_hooks hooks;
  hooks.shown = layout_view_shown;
  hooks.refresh_highlights = update_highlightdrawbuffer;
  hooks.redraw = display_list_changed;
  hooks.progress_graphs = progress_graphs_changed;
  set_drawbuffer_view_hooks(hooks);
  after_console_command = console_command_done;

  GError* error = nullptr;
  if (!gtk_ui_manager_add_ui_from_file(qeluimanager, uifile.c_str(), &error) && error) g_error_free(error);
  gtk_window_add_accel_group(GTK_WINDOW(qelwindow), gtk_ui_manager_get_accel_group(qeluimanager));
  pmenu = gtk_ui_manager_get_widget(qeluimanager, "/MainMenu");
  ptoolbar = gtk_ui_manager_get_widget(qeluimanager, "/MainToolBar");
  if (ptoolbar) gtk_toolbar_set_style(GTK_TOOLBAR(ptoolbar), GTK_TOOLBAR_BOTH);
  if (pmenu) gtk_box_pack_start(GTK_BOX(pvbox), pmenu, FALSE, FALSE, 0);
  if (ptoolbar) gtk_box_pack_start(GTK_BOX(pvbox), ptoolbar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(pvbox), ptophpane, TRUE, TRUE, 0);
  const std::string icon = find_resource("ui/kesso-icon.png");
  if (!icon.empty()) gtk_window_set_icon_from_file(GTK_WINDOW(qelwindow), icon.c_str(), nullptr);
  gtk_widget_show_all(qelwindow);
  gdk_window_set_cursor(qelwindow->window, cursor);
  // The pending updates are processed by the main loop, which owns the toolkit: iterating it
  // here, outside the toolkit lock's discipline, could leave the lock taken.
  return true;
}

// Neither the draw-buffer lock nor the toolkit's is recursive, and their holds nest: show_gui builds
// the window holding both, and the build sets up the scroll bars under their own guard and sizes
// the layout canvas under its own hold. Only a thread's outermost hold takes and leaves a lock (a
// nested one waited on itself for ever).
namespace {
thread_local int drawbuffer_hold_depth = 0;
thread_local int gdk_guard_depth = 0;
}  // namespace
DrawBufferHold::DrawBufferHold() : lock_(g__drawbuffermutex_lock, std::defer_lock) {
  if (drawbuffer_hold_depth++ == 0) lock_.lock();
}
DrawBufferHold::~DrawBufferHold() { --drawbuffer_hold_depth; }

GdkGuard::GdkGuard() : entered_(on_console_thread()) {
  if (entered_ && gdk_guard_depth++ == 0) gdk_threads_enter();
}
GdkGuard::~GdkGuard() {
  if (entered_ && --gdk_guard_depth == 0) gdk_threads_leave();
}

void show_gui() {
  showgui = 1;
  if (qelwindow) {
    drawingenabled.store(1);
    GdkGuard gdk;
    gtk_widget_show_all(qelwindow);
    return;
  }
  DrawBufferHold hold;
  GdkGuard gdk;
  start_gui();
}

void hide_gui() {
  drawingenabled.store(0);
  if (qelwindow) {
    GdkGuard gdk;
    gtk_widget_hide(qelwindow);
  }
  showgui = 0;
}

void errordialog(const char* message) {
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(qelwindow), GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK, "%s", message);
  gtk_widget_set_name(dialog, "errordialog");
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

int comboboxstringtoflowstep(const char* text) {
  static const char* const names[6] = {"Synthesis",       "Placement",    "Post-Placement IPO",
                                       "Clock Synthesis", "Post-CTS IPO", "Post-Routing"};
  for (int i = 0; text && i < 6; ++i)
    if (!strcmp(text, names[i])) return i;
  print_error("ERROR: Unidentified Combo Box Selection!\n");
  return -1;
}

void refreshmaincanvas() { wake_layout_painter(); }

void refreshrhscanvas() {
  if (!rhscanvas) return;
  GdkGuard gdk;
  gtk_widget_queue_draw(rhscanvas);
}

void refresh() {
  if (!currentcanvas || currentcanvas == maincanvas) refreshmaincanvas();
  else if (currentcanvas == rhscanvas) refreshrhscanvas();
}

void setcursor(int mode) {
  if (!qelwindow || !qelwindow->window || (mode != 0 && mode != 1)) return;
  gdk_window_set_cursor(qelwindow->window, mode == 0 ? cursor : cursorbusy);
  while (gtk_events_pending()) gtk_main_iteration();
}
