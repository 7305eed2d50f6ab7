// Shared netlists of the placement tests.
#pragma once

// OSU cells reading back their own outputs: u2 drives n1 and reads it between its loads u1 and
// u3; u6 drives only its own input n4.
inline const char* const kSelfFedNetlist =
    "module loops (a, b, y, z);\n input a, b;\n output y, z;\n wire n1, n2, n3, n4;\n"
    " INVX1 u1 (.A(n1), .Y(y));\n NAND2X1 u2 (.A(n1), .B(a), .Y(n1));\n"
    " NAND2X1 u3 (.A(n1), .B(b), .Y(n2));\n INVX1 u4 (.A(n2), .Y(n3));\n"
    " NOR2X1 u5 (.A(n3), .B(n2), .Y(z));\n NAND2X1 u6 (.A(n3), .B(n4), .Y(n4));\nendmodule\n";
