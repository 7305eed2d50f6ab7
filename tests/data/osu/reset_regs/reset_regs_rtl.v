// Async-reset registers with mixed logic between them.
module reset_regs(input clk, input rn, input [7:0] a, input [7:0] b, input [1:0] sel, output [7:0] y, output [7:0] z);
  reg [7:0] r0, r1, r2, r3, acc;
  always @(posedge clk or negedge rn)
    if (!rn) begin r0 <= 0; r1 <= 0; r2 <= 0; r3 <= 0; acc <= 0; end
    else begin
      r0 <= a ^ b;
      r1 <= a + r0;
      r2 <= sel[0] ? r1 - b : r1 & r0;
      r3 <= sel[1] ? {r2[6:0], r2[7]} : r2 | a;
      acc <= acc + (r3 ^ r1);
    end
  assign y = acc;
  assign z = r3 ^ r2;
endmodule
