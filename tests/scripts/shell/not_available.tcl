# status: 13
# A command whose subsystem is missing answers loudly.
puts "before"
eco_reshape_mlpartition
