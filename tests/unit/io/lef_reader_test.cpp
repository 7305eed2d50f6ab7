#include "io/lef_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "../test_files.h"

namespace {

// Writes LEF texts into a scratch directory and loads them into a fresh library.
class LefReader : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }

  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  // Loads the texts as files a.lef, b.lef ...; the console output goes to `output`.
  int load(const std::vector<std::string>& texts, library_data& lib) {
    std::vector<std::string> files;
    for (size_t i = 0; i < texts.size(); ++i) files.push_back(write(std::string(1, char('a' + i)) + ".lef", texts[i]));
    testing::internal::CaptureStdout();
    const int status = load_lef_files(files, lib);
    output = testing::internal::GetCapturedStdout();
    return status;
  }
  bool printed(const std::string& text) const { return output.find(text) != std::string::npos; }

  static const libcell_record& cell(const library_data& lib, const char* name) {
    hashref r;
    EXPECT_TRUE(lib.libhash.find(name, r)) << name;
    return lib.libhash[r];
  }
  static const liblayer_record& layer(const library_data& lib, const char* name) {
    hashref r;
    EXPECT_TRUE(lib.liblayerhash.find(name, r)) << name;
    return lib.liblayerhash[r];
  }

  const ScratchDir scratch_;
  const std::string dir_ = scratch_.path;
  std::string output;
};

const char* const kTech = R"(VERSION 5.6 ;
BUSBITCHARS "[]" ;
UNITS
  DATABASE MICRONS 2000 ;
END UNITS
MANUFACTURINGGRID 0.005 ;
PROPERTYDEFINITIONS
  LAYER LEF58_TYPE STRING ;
  MACRO ORIGINAL STRING ;
END PROPERTYDEFINITIONS
LAYER poly
  TYPE MASTERSLICE ;
END poly
LAYER M1
  TYPE ROUTING ;
  DIRECTION HORIZONTAL ;
  PITCH 0.2 ;
  OFFSET 0.1 ;
  WIDTH 0.07 ;
  RESISTANCE RPERSQ 0.075 ;
  CAPACITANCE CPERSQDIST 7.7e-05 ;
  THICKNESS 0.13 ;
  HEIGHT 0.37 ;
  EDGECAPACITANCE 2.7e-05 ;
  AREA 0.02 ;
END M1
LAYER V0
  TYPE CUT ;
END V0
LAYER V1
  TYPE CUT ;
  RESISTANCE 1.5 ;
END V1
LAYER M2
  TYPE ROUTING ;
  SPACINGTABLE
    PARALLELRUNLENGTH 0.0 0.3
      WIDTH 0.0 0.07 0.07
      WIDTH 0.09 0.07 0.09 ;
  DIRECTION VERTICAL ;
  PITCH 0.2 0.4 ;
  OFFSET 0.1 0.3 ;
  WIDTH 0.09 ;
END M2
NONDEFAULTRULE NDR
  LAYER M3
    WIDTH 0.4 ;
  END M3
END NDR
VIA VIA12 DEFAULT
  RESISTANCE 2.5 ;
  LAYER M1 ;
    RECT -0.1 -0.1 0.1 0.1 ;
  LAYER V1 ;
    RECT -0.05 -0.05 0.05 0.05 ;
    POLYGON 0 0 0.1 0 0.1 0.1 ;
  LAYER M2 ;
    RECT -0.1 -0.1 0.1 0.1 ;
END VIA12
VIARULE GEN12 GENERATE
  LAYER M1 ;
    ENCLOSURE 0.1 0.1 ;
  LAYER V1 ;
    RECT -0.05 -0.05 0.05 0.05 ;
END GEN12
SITE CORE
  CLASS CORE ;
  SYMMETRY Y ;
  SIZE 0.19 BY 1.4 ;
END CORE
END LIBRARY
)";

const char* const kCells = R"(VERSION 5.6 ;
USEMINSPACING PIN OFF ;
MACRO OAI
  CLASS CORE ;
  SIZE 1.2 BY 1.4 ;
  SITE CORE ;
  PIN ZN
    DIRECTION OUTPUT TRISTATE ;
    USE SIGNAL ;
    PORT
      LAYER M1 ;
        RECT 0 0 1 1 ;
        VIA 0.5 0.5 VIA12 ;
        RECT 2 2 3 3 ;
    END
  END ZN
  PIN A\[0\]
    DIRECTION INPUT ;
    PORT
      LAYER M1 ;
        RECT 9 9 9 9 ;
    END
    PORT
      LAYER M2 ;
        RECT MASK 2 0.1 0.2 0.3 0.4 ;
      LAYER M1 ;
        POLYGON 0 0 1 0 1 1 ;
    END
  END A\[0\]
  OBS
    LAYER M1 ;
      RECT 0 0 5 5 ;
  END
  PIN CK
    DIRECTION INPUT ;
    USE CLOCK ;
    PORT
      LAYER M1 ;
        RECT 0.4 0.4 0.5 0.5 ;
    END
  END CK
  PIN VDD
    DIRECTION INOUT ;
    USE POWER ;
  END VDD
END OAI
MACRO INV
  SIZE 0.38 BY 1.4 ;
  PIN A DIRECTION INPUT ;
  END A
END INV
END LIBRARY
)";

TEST_F(LefReader, TechnologyLayersViasAndSites) {
  library_data lib;
  ASSERT_EQ(load({kTech, kCells}, lib), 0) << output;
  EXPECT_TRUE(printed("Reading LEF file: " + dir_ + "/a.lef"));
  EXPECT_TRUE(printed("LEF Contains 0 Components, 1 Sites"));
  EXPECT_TRUE(printed("LEF Contains 2 Components, 0 Sites"));
  EXPECT_TRUE(printed("WARNING: NONDEFAULTRULE is NOT supported yet!"));
  EXPECT_TRUE(printed("WARNING: Multi-Patterning is NOT supported yet!"));

  EXPECT_EQ(lib.librarycompnum(), 2u);
  EXPECT_EQ(lib.librarylayernum(), 5u);  // M3 inside the rule is no layer
  EXPECT_EQ(lib.libraryvianum(), 1u);
  EXPECT_DOUBLE_EQ(lib.manufacturinggrid, 0.005);
  hashref r;
  EXPECT_FALSE(lib.liblayerhash.find("M3", r));

  const liblayer_record& m1 = layer(lib, "M1");
  EXPECT_EQ(m1.type, LAYER_ROUTING);
  EXPECT_EQ(m1.direction, LAYERDIR_HORIZONTAL);
  EXPECT_EQ(m1.order, 0);
  EXPECT_DOUBLE_EQ(m1.pitchx, 0.2);
  EXPECT_DOUBLE_EQ(m1.pitchy, 0.2);
  EXPECT_DOUBLE_EQ(m1.offsety, 0.1);
  EXPECT_DOUBLE_EQ(m1.width, 0.07);
  EXPECT_DOUBLE_EQ(m1.RperSQ, 0.075);
  EXPECT_DOUBLE_EQ(m1.resistance, 0.0);
  EXPECT_DOUBLE_EQ(m1.CperSQDIST, 7.7e-05);
  EXPECT_DOUBLE_EQ(m1.thickness, 0.13);
  EXPECT_DOUBLE_EQ(m1.height, 0.37);
  EXPECT_DOUBLE_EQ(m1.EdgeCperDIST, 2.7e-05);
  EXPECT_DOUBLE_EQ(m1.area, 0.02);

  const liblayer_record& m2 = layer(lib, "M2");
  EXPECT_EQ(m2.order, 1);
  EXPECT_EQ(m2.direction, LAYERDIR_VERTICAL);
  EXPECT_DOUBLE_EQ(m2.pitchx, 0.2);
  EXPECT_DOUBLE_EQ(m2.pitchy, 0.4);
  EXPECT_DOUBLE_EQ(m2.offsetx, 0.1);
  EXPECT_DOUBLE_EQ(m2.offsety, 0.3);
  EXPECT_DOUBLE_EQ(m2.width, 0.09);  // the WIDTH rows of the spacing table are not the width

  EXPECT_DOUBLE_EQ(layer(lib, "V1").resistance, 1.5);
  EXPECT_EQ(layer(lib, "V1").order, 1);
  EXPECT_EQ(lib.layersorder[LAYER_CUT].size(), 2u);
  EXPECT_EQ(lib.layersorder[LAYER_ROUTING].size(), 2u);
  EXPECT_EQ(lib.layersorder[LAYER_MASTERSLICE].size(), 1u);

  ASSERT_TRUE(lib.libviahash.find("VIA12", r));
  const libvia_record& via = lib.libviahash[r];
  EXPECT_EQ(via.type, 0);
  EXPECT_DOUBLE_EQ(via.resistance, 2.5);
  EXPECT_EQ(via.order, 1);  // V1 is the second cut layer
  ASSERT_EQ(via.layers.size(), 3u);
  EXPECT_EQ(lib.liblayerhash.name(via.layers[1].layer), "V1");
  ASSERT_EQ(via.layers[1].shapes.size(), 2u);
  EXPECT_EQ(via.layers[1].shapes[1].kind, SHAPE_POLYGON);
  EXPECT_EQ(via.layers[1].shapes[1].coords.size(), 6u);
  ASSERT_EQ(lib.viasordersnum(), 2u);
  EXPECT_TRUE(lib.viasorder[0].empty());
  ASSERT_EQ(lib.viasorder[1].size(), 1u);
  EXPECT_EQ(lib.viasorder[1][0], r);

  ASSERT_EQ(lib.sitenum(), 1u);
  EXPECT_EQ(lib.lefsites[0].name, "CORE");
  EXPECT_DOUBLE_EQ(lib.lefsites[0].width, 0.19);
  EXPECT_DOUBLE_EQ(lib.lefsites[0].height, 1.4);
}

TEST_F(LefReader, CellsPinsAndPinShapes) {
  library_data lib;
  ASSERT_EQ(load({kTech, kCells}, lib), 0) << output;
  const libcell_record& oai = cell(lib, "OAI");
  EXPECT_TRUE(oai.hasshapes);
  EXPECT_DOUBLE_EQ(oai.width, 1.2);
  EXPECT_DOUBLE_EQ(oai.height, 1.4);
  // The OBS block's END does not end the cell: CK and VDD follow it.
  ASSERT_EQ(oai.pins.size(), 4u);

  const libpin_record& zn = oai.pins[0];
  EXPECT_EQ(zn.name, "ZN");
  EXPECT_EQ(zn.direction, LIBPIN_OUTPUT);
  EXPECT_EQ(zn.use, PINUSE_SIGNAL);
  ASSERT_EQ(zn.shapes.size(), 1u);  // the VIA statement between the rectangles makes no shape
  EXPECT_EQ(zn.shapes[0].layer, "M1");
  ASSERT_EQ(zn.shapes[0].shapes.size(), 2u);
  EXPECT_EQ(zn.shapes[0].shapes[1].coords, (std::vector<double>{2, 2, 3, 3}));

  const libpin_record& a0 = oai.pins[1];
  EXPECT_EQ(a0.name, "A|0");  // escapes removed, bus bit in the netlist's form
  EXPECT_EQ(a0.direction, LIBPIN_INPUT);
  ASSERT_EQ(a0.shapes.size(), 2u);  // only the second PORT counts
  EXPECT_EQ(a0.shapes[0].layer, "M2");
  EXPECT_EQ(a0.shapes[0].shapes[0].coords, (std::vector<double>{0.1, 0.2, 0.3, 0.4}));  // MASK 2 skipped
  EXPECT_EQ(a0.shapes[1].shapes[0].kind, SHAPE_POLYGON);

  EXPECT_EQ(oai.pins[2].use, PINUSE_CLOCK);
  EXPECT_EQ(oai.pins[3].direction, LIBPIN_UNKNOWN);  // INOUT
  EXPECT_EQ(oai.pins[3].use, PINUSE_POWER);
  EXPECT_TRUE(oai.pins[3].shapes.empty());

  const libcell_record& inv = cell(lib, "INV");  // a statement on the PIN line
  ASSERT_EQ(inv.pins.size(), 1u);
  EXPECT_EQ(inv.pins[0].direction, LIBPIN_INPUT);
}

TEST_F(LefReader, ACellDeclaredInTwoFilesTakesTwoSlots) {
  library_data lib;
  const std::string inv = "MACRO INV\n  SIZE 1 BY 2 ;\nEND INV\nEND LIBRARY\n";
  ASSERT_EQ(load({kTech, inv, inv}, lib), 0) << output;
  EXPECT_EQ(lib.librarycompnum(), 2u);
  EXPECT_EQ(lib.libhash.count(), 2u);
}

// Faults of the reader that are mended: each case loads and is read soundly.
TEST_F(LefReader, UndeclaredViaLayerIsWarnedAndSkipped) {
  library_data lib;
  const std::string via = "VIA V12 DEFAULT\n  LAYER M1 ;\n    RECT 0 0 1 1 ;\n  LAYER MX ;\n    RECT 5 5 6 6 ;\n"
                          "  LAYER M2 ;\n    RECT 0 0 1 1 ;\nEND V12\n";
  ASSERT_EQ(load({std::string(kTech) + via}, lib), 0) << output;
  EXPECT_TRUE(printed("WARNING: Via V12 names the undeclared Layer MX; the layer is skipped."));
  hashref r;
  ASSERT_TRUE(lib.libviahash.find("V12", r));
  const libvia_record& v = lib.libviahash[r];
  ASSERT_EQ(v.layers.size(), 2u);
  for (const auto& l : v.layers) {
    EXPECT_TRUE(lib.liblayerhash.valid(l.layer));
    ASSERT_EQ(l.shapes.size(), 1u);  // MX's rectangle went nowhere
    EXPECT_EQ(l.shapes[0].coords[0], 0);
  }
}

TEST_F(LefReader, ViaEndWithAnotherNameDoesNotEndTheVia) {
  library_data lib;
  const std::string via = "Via V12\n  LAYER M1 ;\nEND V21\n  RESISTANCE 4 ;\nEND V12\n";
  ASSERT_EQ(load({std::string(kTech) + via}, lib), 0) << output;
  EXPECT_TRUE(printed("ERROR: Name Inconsistency for Via V12."));
  hashref r;
  ASSERT_TRUE(lib.libviahash.find("V12", r));
  EXPECT_DOUBLE_EQ(lib.libviahash[r].resistance, 4);
  EXPECT_EQ(lib.libviahash[r].order, 0);  // no cut layer
  EXPECT_EQ(lib.viasorder[0].size(), 1u);
}

TEST_F(LefReader, QuotedPropertyValuesClose) {
  library_data lib;
  const std::string tech = R"(LAYER A1
  TYPE ROUTING ;
  PROPERTY LEF58_TYPE "word" ;
  AREA 0.5 ;
END A1
LAYER A2
  TYPE ROUTING ;
  PROPERTY LEF58_AREA "AREA 9.0 ; EXCEPT ;
    MORE 1 " ;
  AREA 0.25 ;
END A2
END LIBRARY
)";
  ASSERT_EQ(load({tech}, lib), 0) << output;
  EXPECT_DOUBLE_EQ(layer(lib, "A1").area, 0.5);
  EXPECT_DOUBLE_EQ(layer(lib, "A2").area, 0.25);
}

TEST_F(LefReader, LongLinesAreReadWhole) {
  library_data lib;
  std::string polygon = "POLYGON";
  for (int i = 0; i < 800; ++i) polygon += " " + std::to_string(i) + ".125";
  ASSERT_GT(polygon.size(), 2047u);
  const std::string cells = "MACRO BIG\n  SIZE 1 BY 1 ;\n  PIN A\n    DIRECTION INPUT ;\n    PORT\n      LAYER M1 ;\n" +
                            polygon + " ;\n    END\n  END A\nEND BIG\nEND LIBRARY\n";
  ASSERT_EQ(load({kTech, cells}, lib), 0) << output;
  const auto& shape = cell(lib, "BIG").pins[0].shapes[0].shapes[0];
  ASSERT_EQ(shape.coords.size(), 800u);
  EXPECT_DOUBLE_EQ(shape.coords[799], 799.125);
}

TEST_F(LefReader, PinIsAnErrorOnlyAsAStatement) {
  library_data lib;
  ASSERT_EQ(load({"USEMINSPACING PIN OFF ;\nUSEMINSPACING OBS ON ;\n" + std::string(kTech)}, lib), 0) << output;
  library_data other;
  EXPECT_EQ(load({"USEMINSPACING PIN OFF ;\n\nPIN A\n"}, other), -1);
  EXPECT_TRUE(printed("ERROR: Syntax Error at Line 3: PIN"));
}

// A cell without SIZE loads as 0 x 0, which is legal but almost always a fault of the file.
TEST_F(LefReader, MacroWithoutSizeIsWarned) {
  library_data lib;
  const std::string cells = "MACRO TAP\n  CLASS CORE ;\nEND TAP\nMACRO INV\n  SIZE 0 BY 1.4 ;\nEND INV\nEND LIBRARY\n";
  ASSERT_EQ(load({kTech, cells}, lib), 0) << output;
  EXPECT_TRUE(printed("WARNING: MACRO TAP at Line 1 has no SIZE; its width and height are 0.\n")) << output;
  EXPECT_FALSE(printed("MACRO INV at Line")) << output;  // a zero width written out is no omission
  EXPECT_DOUBLE_EQ(cell(lib, "TAP").width, 0.0);
}

// A file cut short, or one giving a negative extent, fails with the line where it happened.
TEST_F(LefReader, CutFilesAndNegativeSizesFail) {
  const std::string inv = "MACRO INV\n  SIZE 0.38 BY 1.4 ;\nEND INV\n";
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {inv, "ERROR: Syntax Error at Line 3: End of File before END LIBRARY"},
      {inv + "MANUFACTURINGGRID 0.005", "ERROR: Syntax Error at Line 4: End of File inside MANUFACTURINGGRID"},
      {inv + "BEGINEXT \"x\"\n  CREATOR \"y\" ;\n", "ERROR: Syntax Error at Line 5: End of File inside BEGINEXT"},
      {inv + "PROPERTYDEFINITIONS\n  MACRO P STRING ;\n", "End of File inside PROPERTYDEFINITIONS"},
      {"MACRO INV\n  SIZE 0.38 BY", "ERROR: Syntax Error at Line 2: End of File inside MACRO INV"},
      {"MACRO INV\n  SIZE 0.38 BY -1.4 ;\nEND INV\nEND LIBRARY\n",
       "ERROR: Negative SIZE 0.38 BY -1.4 of MACRO INV at Line 2."},
      {"SITE CORE\n  SIZE -0.19 BY 1.4 ;\nEND CORE\nEND LIBRARY\n",
       "ERROR: Negative SIZE -0.19 BY 1.4 of SITE CORE at Line 2."},
      // A site below one database unit (the file's own, else the DEF's 1/1000 um) would cover
      // a core with more rows than any table holds.
      {"SITE CORE\n  SIZE 1e-9 BY 1e-9 ;\nEND CORE\nEND LIBRARY\n",
       "ERROR: SIZE 1e-09 BY 1e-09 of SITE CORE at Line 2 is below one Database Unit (0.001 um)."},
      {"UNITS\n  TIME NANOSECONDS 1 ;\n  DATABASE MICRONS 2000 ;\nEND UNITS\nSITE CORE\n  SIZE 0.19 BY 0.0004 ;\nEND "
       "CORE\nEND LIBRARY\n",
       "ERROR: SIZE 0.19 BY 0.0004 of SITE CORE at Line 6 is below one Database Unit (0.0005 um)."},
  };
  for (const Case& c : cases) {
    library_data lib;
    EXPECT_EQ(load({c.text}, lib), -1) << c.text;
    EXPECT_TRUE(printed(c.message)) << c.text << "\n" << output;
  }
  // One database unit is a site.
  library_data unit;
  ASSERT_EQ(load({"UNITS\n  DATABASE MICRONS 2000 ;\nEND UNITS\nSITE CORE\n  SIZE 0.0005 BY 1.4 ;\nEND CORE\nEND "
                  "LIBRARY\n"},
                 unit),
            0)
      << output;
  // What follows END LIBRARY is still read, as before; the file ends soundly.
  library_data lib;
  ASSERT_EQ(load({"END LIBRARY\n" + inv}, lib), 0) << output;
  EXPECT_DOUBLE_EQ(cell(lib, "INV").width, 0.38);
}

TEST_F(LefReader, FullCellBucketFailsTheLoad) {
  library_data lib;
  testing::internal::CaptureStdout();
  const int status = load_lef_files({TALVO_SOURCE_DIR "/tests/data/lef/bad/full_bucket.lef"}, lib);
  output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(printed("LEF Contains 51 Components, 0 Sites"));
  EXPECT_TRUE(printed("ERROR: Unable to allocate hash memory space at depth 50."));
}

}  // namespace
