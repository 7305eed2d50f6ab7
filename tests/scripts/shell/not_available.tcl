# status: 13
# A command whose subsystem is missing answers loudly.
puts "before"
save_TILOS_hmetis_format_mlpartitions
