# Demo flow on a small real design.
puts "Talvo demo"
version
exit
