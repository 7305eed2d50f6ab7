# status: 13
# Four words are a usage error.
load_lib {{a.lib}} -errors extra
