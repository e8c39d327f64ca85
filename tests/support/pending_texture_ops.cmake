# Sets QUORVALE_PENDING_TEXTURE_OPS to the stand-in source of the host texture-cache operations
# while no graph-layer source defines them, else to nothing.
file(GLOB_RECURSE _qrv_graph_sources ${PROJECT_SOURCE_DIR}/Quorvale_panel/AE/*.cpp)
set(QUORVALE_PENDING_TEXTURE_OPS ${PROJECT_SOURCE_DIR}/tests/support/pending_texture_ops.cpp)
foreach(_qrv_source ${_qrv_graph_sources})
  file(STRINGS ${_qrv_source} _qrv_defines REGEX "^A_Err getWorldForTime\\(")
  if(_qrv_defines)
    set(QUORVALE_PENDING_TEXTURE_OPS)
    break()
  endif()
endforeach()
