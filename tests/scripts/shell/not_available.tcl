# status: 13
# A command whose subsystem is missing answers loudly.
puts "before"
save_mlclusters
