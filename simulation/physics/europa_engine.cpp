#include "simulation/physics/europa_engine.h"

#include "simulation/SimInfo.h"

namespace particles {

physics_engine::~physics_engine() = default;

europa_engine::europa_engine(SimInfo& info) : sim_info(&info) {}
europa_engine::europa_engine(SimInfo& info, const std::string&) : sim_info(&info) {}
europa_engine::~europa_engine() = default;

void europa_engine::reset() {}
void europa_engine::configure() {}
void europa_engine::create_world() {}
void europa_engine::destroy_world() {}
std::int32_t europa_engine::add_body(particle_info_physics&) { return -1; }
void europa_engine::run(std::int32_t, std::vector<sim_result>&) {}
void europa_engine::register_mesh_shape(particle_info_physics&, bool) {}
void europa_engine::register_mesh_shape(particle_info_physics&, obj_reader::object&&, bool) {}
void europa_engine::cache_model_mesh(obj_reader::object&&, std::int32_t) {}
std::string europa_engine::cache_file_path(std::int32_t) const { return {}; }
bool europa_engine::write_cache_file(const cached_frame&, const std::string&) { return false; }
bool europa_engine::read_cache_file(const std::string&, cached_frame&) const { return false; }
void europa_engine::remember_cached_frame(cached_frame&&) {}
bool europa_engine::load_cached_frame(std::int32_t, cached_frame&) { return false; }
bool europa_engine::has_valid_cached_frame(std::int32_t, bool, bool) { return false; }
void europa_engine::simulate_to_frame(std::int32_t, bool) {}
void europa_engine::cache_frame(std::int32_t) {}
void europa_engine::rescale_results(std::vector<sim_result>&) const {}

physics_quality quality_steps(std::int32_t) { return {}; }
std::uint64_t physics_settings_key(std::uint64_t state, float, float) { return state; }
std::uint64_t physics_settings_key(const SimInfo&) { return 0; }
void install_physics_allocator() {}
void remove_flagged_results(std::vector<sim_result>&) {}
bool file_exists(const std::string&) { return false; }

} // namespace particles
