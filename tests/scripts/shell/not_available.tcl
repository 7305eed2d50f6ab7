# status: 13
# A command whose subsystem is missing answers loudly.
puts "before"
remove_mlclusters
