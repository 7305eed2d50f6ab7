#include "gui/dialogs/import_wizard.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

#include "gui/dialogs/clear_design_dialog.h"
#include "gui/dialogs/dialog_widgets.h"
#include "gui/dialogs/load_actions.h"
#include "gui/hierarchy_browser.h"
#include "gui/main_window.h"
#include "io/def_reader.h"
#include "io/lef_commands.h"
#include "io/lef_reader.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_clear.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/displaylist/drawbuffer.h"
#include "shell/console_jobs.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "timing/library/liberty_loader.h"
#include "timing/outside/outside_annotation.h"
#include "timing/outside/sdf_reader.h"
#include "timing/outside/sta_report_reader.h"

namespace {

GtkWidget* kessowizard = nullptr;
GtkWidget* pimportw[5] = {};
GtkTextBuffer* leftext = nullptr;

// What the pages counted: the LEF selection and its cells, the gatepins of each step's files.
std::vector<std::string> wizardlefs;
uint64_t wizardlefcells = 0;
per_flow_step<uint64_t> wizardgatepins{};

const char* const stepnames[FLOWSTEPNUM] = {"Synthesis",
                                            "Placement",
                                            "Placement, IPO",
                                            "Clock Tree Synthesis",
                                            "Clock Tree Synthesis, IPO",
                                            "Final-Routing"};
const char* const kindnames[3] = {"SDF", "DEF", "STA"};
const char* const readinglines[FLOWSTEPNUM] = {
    "INFO: Reading Design data for Synthesis Flow Step.\n",     "INFO: Reading Design data for Placement Flow Step.\n",
    "INFO: Reading Design data for Post-Placement IPO Flow Step.\n", "INFO: Reading Design data for Clock Synthesis Flow Step.\n",
    "INFO: Reading Design data for Post-CTS IPO Flow Step.\n",  "INFO: Reading Design data for Post-Routing Flow Step.\n"};

std::string& chosen_name(int kind, int step) {
  auto& c = wizardchoices;
  return (kind == WIZARD_SDF ? c.sdffilenames : kind == WIZARD_DEF ? c.deffilenames : c.stafilenames)[step];
}
int& chosen_flag(int kind, int step) {
  auto& c = wizardchoices;
  return (kind == WIZARD_SDF ? c.sdffileexist : kind == WIZARD_DEF ? c.deffileexist : c.stafileexist)[step];
}

bool readable(const std::string& path) {
  FILE* f = fopen(path.c_str(), "r");
  if (!f) return false;
  fclose(f);
  return true;
}

void set_current_page_complete() {
  if (!kessowizard) return;
  GtkAssistant* a = GTK_ASSISTANT(kessowizard);
  GtkWidget* page = gtk_assistant_get_nth_page(a, gtk_assistant_get_current_page(a));
  if (page) gtk_assistant_set_page_complete(a, page, TRUE);
}

// Everything goes before the wizard opens: the library, every step's design and the choices.
void clear_everything() {
  clear_library_for_reload();
  for (int s = 0; s < FLOWSTEPNUM; ++s) {
    print_info("%s", clearing_design_data_line(s));
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    clear_designdata(s);
    clear_uimodulehash();
    clear_uimodule_tree();
    clear_hierarchybrowser_rows();
    reset_design_load_flags(s);
  }
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    clear_drawbuffer();
  }
  wizardchoices.reset();
}

void on_file_set(GtkFileChooserButton* button, gpointer data) {
  const int code = GPOINTER_TO_INT(data);
  gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(button));
  if (!name) return;
  wizardfileselected(code / 8, code % 8, name);
  g_free(name);
}

void on_multilef(GtkButton*, gpointer) {
  if (lefloaded == 1 &&
      cleardesigndatadialog("WARNING: LEF design data Exist in Memory!\n\nLoading a new LEF file requires clearing any "
                            "loaded LEF, DEF,\n SDF and STA design data.\n\nPress OK to clear loaded design data, and "
                            "subsequently load a new LEF file.\n\nPress CANCEL to keep existing design data.\n",
                            0) != 0)
    return;
  GtkWidget* chooser = gtk_file_chooser_dialog_new("Manually Load LEF File", GTK_WINDOW(kessowizard),
                                                   GTK_FILE_CHOOSER_ACTION_OPEN, "gtk-cancel", GTK_RESPONSE_CANCEL,
                                                   "gtk-open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_widget_set_name(chooser, "loadfilechooser");
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), ".");
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), TRUE);
  const bool accepted = gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT;
  const std::vector<std::string> paths = accepted ? chosen_filenames(chooser) : std::vector<std::string>{};
  gtk_widget_destroy(chooser);
  if (accepted) wizardlefselection(paths);
}

void on_skip(GtkButton*, gpointer) {
  if (kessowizard) gtk_assistant_set_current_page(GTK_ASSISTANT(kessowizard), 4);
}

void on_prepare(GtkAssistant* a, GtkWidget*, gpointer) { wizardprepare(gtk_assistant_get_current_page(a)); }
void on_apply(GtkAssistant*, gpointer) { wizardapply(); }
void on_close(GtkAssistant*, gpointer) { wizardclose(); }

GtkWidget* label(const char* text) {
  GtkWidget* l = gtk_label_new(text);
  gtk_misc_set_alignment(GTK_MISC(l), 0, 0.5);
  return l;
}

GtkWidget* chooser_button(const char* title, int kind, int step, bool startdot) {
  GtkWidget* b = gtk_file_chooser_button_new(title, GTK_FILE_CHOOSER_ACTION_OPEN);
  const std::string name = std::string("wizard") + kindnames[kind] + std::to_string(step);
  gtk_widget_set_name(b, name.c_str());
  if (startdot) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(b), ".");
  g_signal_connect(b, "file-set", G_CALLBACK(on_file_set), GINT_TO_POINTER(kind * 8 + step));
  return b;
}

GdkPixbuf* image(const char* path) { return gdk_pixbuf_new_from_file(path, nullptr); }

void add_page(GtkWidget* page, const char* title, GtkAssistantPageType type, bool complete, GdkPixbuf* header,
              const char* side) {
  GtkAssistant* a = GTK_ASSISTANT(kessowizard);
  gtk_assistant_append_page(a, page);
  gtk_assistant_set_page_title(a, page, title);
  gtk_assistant_set_page_type(a, page, type);
  gtk_assistant_set_page_complete(a, page, complete ? TRUE : FALSE);
  if (header) gtk_assistant_set_page_header_image(a, page, header);
  if (side) {
    GdkPixbuf* p = image(side);
    if (p) {
      gtk_assistant_set_page_side_image(a, page, p);
      g_object_unref(p);
    }
  }
}

void build_wizard() {
  kessowizard = gtk_assistant_new();
  gtk_widget_set_name(kessowizard, "importwizard");
  gtk_widget_set_size_request(kessowizard, 820, 750);
  gtk_window_set_title(GTK_WINDOW(kessowizard), "Talvo Import Wizard");
  g_signal_connect(kessowizard, "cancel", G_CALLBACK(on_close), nullptr);
  g_signal_connect(kessowizard, "close", G_CALLBACK(on_close), nullptr);
  g_signal_connect(kessowizard, "apply", G_CALLBACK(on_apply), nullptr);
  g_signal_connect(kessowizard, "prepare", G_CALLBACK(on_prepare), nullptr);
  GdkPixbuf* header = image("ui/wizard.png");

  pimportw[0] = label(
      "Welcome to the Talvo Import Wizard!\n\nThe Import Wizard supports the loading of Design Data (LEF, "
      "SDF, STA, DEF),\nfor multiple steps of the EDA flow.\n\nThe Synthesis step design data required include both "
      "an SDF and an STA file.\n\nPhysical design step data required include all of the following: LEF, DEF\nand an "
      "STA file.\n\nNot all flow step data need to be necessarily loaded.\n\nClick on \"Forward\" to Import Design "
      "Data.");
  add_page(pimportw[0], "Talvo Import Wizard", GTK_ASSISTANT_PAGE_INTRO, true, header, nullptr);

  GtkWidget* syn = gtk_vbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(syn),
                     label("For Synthesis Data, please specify both an STA, and an SDF file.\n\nThis step may be "
                           "skipped by clicking \"Forward\".\n"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(syn), label("Post-Synthesis STA Report File:\n"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(syn), chooser_button("Post-Synthesis STA Report File", WIZARD_STA, 0, false), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(syn), label("Post-Synthesis SDF File:\n"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(syn), chooser_button("Post-Synthesis SDF File", WIZARD_SDF, 0, false), FALSE, FALSE, 0);
  pimportw[1] = syn;
  add_page(syn, "Import Synthesis Files (STA, SDF)", GTK_ASSISTANT_PAGE_PROGRESS, true, header, "ui/wizstep1.gif");

  GtkWidget* lef = gtk_vbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lef),
                     label("\n\nFor Physical Design Data, please specify a Flow-wide LEF file.\n\nIf you are not "
                           "importing Physical data, please click \"Skip Physical Data Import\" button below.\n"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lef), label("Technology LEF File:\n"), FALSE, FALSE, 0);
  GtkWidget* multi = gtk_button_new_with_label("Import Multiple LEF Files");
  gtk_widget_set_name(multi, "wizardlefbutton");
  g_signal_connect(multi, "clicked", G_CALLBACK(on_multilef), nullptr);
  gtk_box_pack_start(GTK_BOX(lef), multi, FALSE, FALSE, 0);
  GtkWidget* view = gtk_text_view_new();
  gtk_widget_set_name(view, "wizardleflist");
  gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
  gtk_widget_set_size_request(view, 0, 30);
  leftext = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  gtk_box_pack_start(GTK_BOX(lef), view, FALSE, FALSE, 0);
  GtkWidget* skip = gtk_button_new_with_label("Skip Physical Data Import");
  gtk_widget_set_name(skip, "wizardskipbutton");
  g_signal_connect(skip, "clicked", G_CALLBACK(on_skip), nullptr);
  gtk_box_pack_start(GTK_BOX(lef), skip, FALSE, FALSE, 0);
  pimportw[2] = lef;
  add_page(lef, "Import Flow-wide LEF Technology Files", GTK_ASSISTANT_PAGE_PROGRESS, false, header,
           "ui/wizstep2.gif");

  GtkWidget* phys = gtk_vbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(phys),
                     label("\n\nPlease specify available SDF, DEF and STA Report file(s), per physical flow step.\n"),
                     FALSE, FALSE, 0);
  const char* const stepwords[FLOWSTEPNUM] = {nullptr,
                                              "post Placement",
                                              "post Placement, IPO",
                                              "post Clock Tree Synthesis",
                                              "post Clock Tree Synthesis, IPO",
                                              "post Final-Routing"};
  const char* const kindwords[3] = {"SDF File", "DEF File", "STA Report File"};
  for (int s = 1; s < FLOWSTEPNUM; ++s)
    for (int k = 0; k < 3; ++k) {
      const std::string title = std::string(stepwords[s]) + " " + kindwords[k];
      gtk_box_pack_start(GTK_BOX(phys), label((title + ":").c_str()), FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(phys), chooser_button(title.c_str(), k, s, true), FALSE, FALSE, 0);
    }
  pimportw[3] = phys;
  add_page(phys, "Import Physical Step DEF/SDF/STA Files", GTK_ASSISTANT_PAGE_PROGRESS, false, header,
           "ui/wizstep3.gif");

  pimportw[4] = label(
      "Data Import Selection is now Complete!\n\nPlease click \"Apply\" to close the Import Wizard\nand Import "
      "the specified Design Data into Talvo.");
  add_page(pimportw[4], "Import File Selection Complete!", GTK_ASSISTANT_PAGE_CONFIRM, true, header,
           "ui/wizstep4.gif");
  if (header) g_object_unref(header);
  gtk_widget_show_all(kessowizard);
}

// The counting pass of one recorded file; OUTSIDE_READ_FAILED after its lines and box.
uint64_t count_file(int kind, int step) {
  const auto& path = chosen_name(kind, step);
  const uint64_t n = kind == WIZARD_SDF ? processSDF(path, step, 1, 0) : processSTAreport(path, step, 1, 0);
  if (n == OUTSIDE_READ_FAILED) {
    const char* what = kind == WIZARD_SDF ? "SDF file" : step == 0 ? "STA Report file" : "STA report file";
    print_error("ERROR: Unable to parse %s %s.\n", what, path.c_str());
    errordialog((std::string("ERROR: Unable to parse ") + what + ".\n").c_str());
  }
  return n;
}

// What Apply loads: the choices as they were when it was pressed (the close that follows
// forgets them).
struct wizard_load {
  wizard_choices choices;
  std::vector<std::string> lefs;
  uint64_t lefcells = 0;
  per_flow_step<uint64_t> gatepins{};
};

// One physical step: the DEF builds the step's netlist (as load_def does), the SDF and the
// report annotate its gatepins. A file that fails leaves its own flags 0.
void load_step(const wizard_load& w, int s) {
  const wizard_choices& c = w.choices;
  print_info("%s", readinglines[s]);
  if (c.deffileexist[s] == 1) {
    // The DEF reader applies the floorplan through the step's commands: they address the
    // current flow step.
    const int was = currentflowstep;
    currentflowstep = s;
    const int status = load_def_file(c.deffilenames[s], s, tclinterp, false, false);
    currentflowstep = was;
    if (status == 0) {
      deffilenames[s] = c.deffilenames[s];
      flowdata[s] = 1;
    } else {
      // A DEF cut short loads nothing: the step says so (the reader left it empty).
      defloaded[s] = 0;
      verilogloaded[s] = 0;
      flowdata[s] = 0;
    }
  }
  if (c.sdffileexist[s] == 1) load_annotation_file(c.sdffilenames[s], s, true, false);
  if (c.stafileexist[s] == 1) load_annotation_file(c.stafilenames[s], s, false, false);
}

void apply_load(const wizard_load& w) {
  const wizard_choices& c = w.choices;
  // A synthesis pair whose counting failed has no size: it is skipped like an empty step.
  if (c.stafileexist[0] == 1 && c.sdffileexist[0] == 1 && w.gatepins[0] != 0) {
    print_info("%s", readinglines[0]);
    if (load_annotation_file(c.stafilenames[0], 0, false, false) == 0)
      load_annotation_file(c.sdffilenames[0], 0, true, false);
  }
  bool physical = false;
  for (int s = 1; s < FLOWSTEPNUM; ++s)
    physical = physical || c.sdffileexist[s] == 1 || c.deffileexist[s] == 1 || c.stafileexist[s] == 1;
  if (physical && w.lefcells == 0) {
    GdkGuard hold;
    errordialog("ERROR: No LEF Technology Information Available.\n");
    return;
  }
  print_info("INFO: Reading LEF Technology File(s).\n");
  if (load_lef_library(tclinterp, w.lefs, nullptr) != 0) {
    GdkGuard hold;
    errordialog("ERROR: LEF File Error!");
    return;
  }
  for (int s = 1; s < FLOWSTEPNUM; ++s)
    if (c.deffileexist[s] == 1 || w.gatepins[s] != 0) load_step(w, s);
  if (after_console_command) {
    GdkGuard hold;
    after_console_command();
  }
}

}  // namespace

bool import_wizard_open() { return kessowizard != nullptr; }

void importaction() {
  setcursor(1);
  if (kessowizard) {
    errordialog("ERROR: Import Wizard is already active.\n");
    return;
  }
  bool data = lefloaded == 1;
  for (int s = 0; s < FLOWSTEPNUM; ++s) data = data || flowdata[s] == 1;
  if (data) {
    GtkWidget* q = gtk_message_dialog_new(
        GTK_WINDOW(qelwindow), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK_CANCEL, "%s",
        "WARNING: Design data Exist in Memory!\n\nStarting the Import Wizard requires clearing all LEF, DEF,\nSDF and "
        "STA loaded design data.\n\nPress OK to clear all design data, and subsequently start the Import "
        "Wizard.\n\nPress CANCEL to keep existing design data.\n");
    gtk_widget_set_name(q, "importwizardquestion");
    const gint answer = gtk_dialog_run(GTK_DIALOG(q));
    gtk_widget_destroy(q);
    if (answer != GTK_RESPONSE_OK) {
      if (answer == GTK_RESPONSE_CANCEL) print_info("INFO: Aborting Import Wizard.\n");
      setcursor(0);
      return;
    }
    clear_everything();
  }
  wizardlefs.clear();
  wizardlefcells = 0;
  wizardgatepins = {};
  build_wizard();
}

int wizardfileselected(int kind, int step, const std::string& path) {
  if (kind < 0 || kind > 2 || step < 0 || step >= FLOWSTEPNUM) return -1;
  chosen_name(kind, step) = path;
  if (readable(path)) {
    chosen_flag(kind, step) = 1;
    if (kind == WIZARD_DEF) set_current_page_complete();
    return 0;
  }
  print_error("ERROR: Unable to open file %s.\n", path.c_str());
  errordialog(("ERROR: Unable to open " + std::string(stepnames[step]) + " " + kindnames[kind] + " File.\n").c_str());
  chosen_name(kind, step).clear();
  return -1;
}

int wizardlefselection(const std::vector<std::string>& paths) {
  // The new selection replaces the old whatever becomes of it.
  wizardlefs.clear();
  wizardlefcells = 0;
  for (int& e : wizardchoices.leffileexist) e = 0;
  if (leftext) gtk_text_buffer_set_text(leftext, "", -1);
  if (paths.size() > size_t(MAXLEFFILES)) {
    print_error("ERROR: Too many LEF Files Selected. Supported maximum in current version is %d.\n"
                "Please contact the EDA Tool developers for fixing this problem.\n",
                MAXLEFFILES);
    errordialog("ERROR: Too many LEF Files Selected!");
    return -1;
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!readable(paths[i])) {
      print_error("ERROR: Unable to open file %s.\n", paths[i].c_str());
      errordialog("ERROR: Unable to open a LEF File.\n");
      return -1;
    }
    wizardchoices.leffileexist[i] = 1;
  }
  // Each file must declare something; the selection as a whole must declare cells (a
  // technology file alone is part of a selection, not a library).
  library_data scratch;
  lef_counts totals;
  lef_load_state state;
  for (const std::string& p : paths) {
    const lef_counts before = totals;
    const int64_t cells = processLEF(p, 1, scratch, totals, state);
    if (cells < 0 || (totals.cells == before.cells && totals.sites == before.sites &&
                      totals.layers == before.layers && totals.vias == before.vias)) {
      errordialog("ERROR: LEF File Error!");
      return -1;
    }
  }
  if (!paths.empty() && totals.cells == 0) {
    errordialog("ERROR: LEF File Error!");
    return -1;
  }
  wizardlefs = paths;
  wizardlefcells = totals.cells;
  std::string listing;
  for (const std::string& p : paths) listing += p + "\n";
  if (leftext) gtk_text_buffer_set_text(leftext, listing.c_str(), -1);
  set_current_page_complete();
  return 0;
}

void wizardprepare(int page) {
  setcursor(1);
  auto& c = wizardchoices;
  if (page == 2) {
    if (c.stafilenames[0].empty() != c.sdffilenames[0].empty()) {
      errordialog("ERROR: You must specify either both a Synthesis STA Report file and a Synthesis SDF, or none to "
                  "skip this step.\n\nRestarting the Import Wizard.\n");
      if (kessowizard) gtk_assistant_set_current_page(GTK_ASSISTANT(kessowizard), 0);
      return;
    }
    if (c.stafileexist[0] == 1 && c.sdffileexist[0] == 1) {
      const uint64_t b = count_file(WIZARD_SDF, 0);
      if (b == OUTSIDE_READ_FAILED) return;
      const uint64_t sta = count_file(WIZARD_STA, 0);
      if (sta == OUTSIDE_READ_FAILED) return;
      wizardgatepins[0] = b + sta;
      printf("SDF and STA report files contain %lu Gate Pin Annotations\n", static_cast<unsigned long>(b + sta));
    }
  } else if (page == 4) {
    for (int s = 1; s < FLOWSTEPNUM; ++s) {
      uint64_t largest = 0;
      for (int k : {WIZARD_SDF, WIZARD_STA}) {
        if (chosen_flag(k, s) != 1) continue;
        const uint64_t n = count_file(k, s);
        if (n != OUTSIDE_READ_FAILED) largest = std::max(largest, n);
      }
      // The DEF is read once, on Apply (its reader builds the step's tables itself).
      wizardgatepins[s] = largest;
    }
  }
}

void wizardapply() {
  setcursor(1);
  auto w = std::make_shared<wizard_load>();
  w->choices = wizardchoices;
  w->lefs = wizardlefs;
  w->lefcells = wizardlefcells;
  w->gatepins = wizardgatepins;
  run_on_console_thread([w] { apply_load(*w); });
}

void wizardclose() {
  if (kessowizard) gtk_widget_destroy(kessowizard);
  kessowizard = nullptr;
  leftext = nullptr;
  for (GtkWidget*& p : pimportw) p = nullptr;
  // The LEF names stay (a saved design names them); the choices go.
  wizardchoices.reset();
  wizardlefs.clear();
  wizardlefcells = 0;
  wizardgatepins = {};
  setcursor(0);
}
