# The outside partitioners' setters: per row a value taken (with its line, or silently) and one
# refused; the three reports.
foreach {cmd good bad} {
  set_hmetis_clustering_type 5 0
  set_hmetis_partitioning_type 3 4
  set_hmetis_vcycle_type 0 4
  set_hmetis_recostruct_type 2 -1
  set_hmetis_vcycle_iterations 0 -1
  set_hmetis_IO_connections_type 0 2
  set_hmetis_UBF -3 0.5
  set_hmetis_debug_level 0 x
  set_kmetis_clustering_type 0 5
  set_kmetis_optimisation_type 0 3
  set_kmetis_vcycle_type 3 -1
  set_kmetis_vcycle_iterations 0 -1
  set_kmetis_IO_connections_type 1 -1
  set_kmetis_UBF 12 0.5
  set_kmetis_debug_level 1 0.5
  set_Node2Vec_dimensions 2 1
  set_Node2Vec_walk_length 1 0
  set_Node2Vec_walks_number 1 0
  set_Node2Vec_optimisation_context_size 1 0
  set_Node2Vec_SGD_epochs 0 -0.1
  set_Node2Vec_return_hyperparameter 1 0
  set_Node2Vec_inout_hyperparameter 1 0.5
  set_Node2Vec_verbose 0 2
  set_Node2Vec_directed_graph 0 -1
  set_Node2Vec_weighted_graph 1 2
  set_Node2Vec_report_walks_instead_of_embeddings 1 2
  set_Kmeans_binary_file 1 2
  set_Kmeans_threads_number 0 -1
  set_Kmeans_threads 0 2
  set_Kmeans_timingreport 0 2
  set_Kmeans_debugmode 0 2
  set_Kmeans_error_threshold 0.5 0
} {
  $cmd $good
  if {![catch {$cmd $bad}]} { error "$cmd took $bad" }
  if {![catch {$cmd}]} { error "$cmd took no value" }
}
set_Node2Vec_SGD_epochs 0.5
set_Kmeans_threads_number 8
if {![catch {set_Kmeans_threads_number 9}]} { error "more threads than maxthreads taken" }
set_hmetis_clustering_type 2
report_hmetis_parameters
report_kmetis_parameters
report_Node2Vec_parameters
if {![catch {report_hmetis_parameters x}]} { error "report took a word" }
