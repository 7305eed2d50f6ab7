// Two-phase latch pipeline: four stages of two bits, stages alternately transparent on phi1
// and phi2, with the last stage fed back into the first.
module latch_pipeline (input phi1, input phi2, input [1:0] din, output [1:0] dout);
  reg [1:0] s1, s2, s3, s4;
  always @* if (phi1) s1 = din ^ s4;
  always @* if (phi2) s2 = {s1[0] & s1[1], s1[0] | s1[1]};
  always @* if (phi1) s3 = {s2[1] ^ s2[0], ~s2[1]};
  always @* if (phi2) s4 = {s3[0] | ~s3[1], s3[1] & s3[0]};
  assign dout = s4;
endmodule
