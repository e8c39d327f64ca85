// The key tables of the node preset handlers (their section names, keys in order and data handlers)
// and the popup value tables, as the node types' preset vocabulary lists them. Each list is the pairs
// "index "key";" (popups: "value "name";"), each handler list the pairs "index Class;".
#pragma once

// Holds the preset vocabulary as constant text in two tables, with no code to read it and no
// dependence on the handler classes it names. A row of the first table ties a handler class and
// its section to a list of parameter indices with their keys, and to a shorter list saying which
// of those indices have a data handler. A row of the second ties a popup table class to its values
// and their names. The class name joins the two: a data handler named in a key row can be looked
// up as a tableClass in the popup rows. Both tables are fixed at compile time and share no
// changing state.
struct PresetKeyList {
    // The class name is held as text, so nothing ties it to the real type: after a class is
    // renamed this still compiles and has to be changed by hand. It can't be worked out from the
    // section either, since "AirNodePresetHadler" goes with "Forces" and
    // "PhysicsParamsNodePresetHandler" with "Physical". The rows are filled by position, so the
    // order of the fields here is the order of the values in each row. Swapping this field with
    // section, which has the same type, would compile without a word and exchange their meanings
    // in every row.
    const char* handlerClass;
    // This is the counterpart of the sectionName a handler sets in its constructor, as
    // TestBuildPresetHandler does with "TestNode". The sections in the table are all different, so
    // one of them picks out a single row, but only when the whole string is compared. Several
    // begin with another one: "Model" and "ModelDeform", "Replicator" and "ReplicatorEmitter",
    // "Physical" and "PhysicalForces". A test on the beginning of the name would take the wrong
    // row for these. Comparing the pointers is no substitute for comparing the text, because equal
    // literals need not share an address.
    const char* section;
    // Number of pairs in keys, written by hand, so it has to change together with that string; the
    // compiler doesn't compare the two. It is neither the highest index nor the length of the
    // index range, because indices can be skipped. Emitter has 7 to 28, which is 22 keys, and 40
    // to 90, which is 51, giving 73; the 11 indices between them, 29 to 39, are the Auxilary row.
    // Material reaches index 33 with only 17 keys. A reader that splits keys can use this number
    // to notice a pair that was lost or run together.
    int keyCount;
    // Pairs in rising index order, split over several raw literals that the compiler joins with
    // nothing in between. Each piece but the last must therefore end in "; ": Emitter's first
    // piece ends with 10 "emitter_rate"; and the next starts with 11 "emitter_originxy". The last
    // pair has no separator after it, so a reader must also accept the end of the string. Indices
    // count only within their row, since 7 starts many of them. Match a key with its quotes,
    // because "emitter_velocity" is also the beginning of "emitter_velocity_random". The raw form
    // lets those quotes stand without escapes.
    const char* keys;
    // Only the indices that have a data handler are listed, and each of them also occurs in keys;
    // an index that is absent here corresponds to the nullptr passed to AddParamData in the test
    // handler. Class names carry no quotes, unlike keys. Replicator and Physical have none, which
    // is written as an empty string and not as a null pointer, so a reader must cope with zero
    // pairs. Read the whole number before comparing: in the Emitter row the text "8
    // LineGraphDataHandler" can be found inside "58 LineGraphDataHandler", although index 8 there
    // has ParamEmittingTypeHandler.
    const char* handlers;
};

// clang-format off
inline constexpr PresetKeyList kPresetKeyLists[] = {
    {"EmitterPresetHadler", "Emitter", 73,
     R"(7 "emitter_type"; 8 "emitter_emitting_type"; 9 "emitter_starting_with"; 10 "emitter_rate"; )"
     R"(11 "emitter_originxy"; 12 "emitter_originz"; 13 "emitter_origin_time_sample"; )"
     R"(14 "emitter_velocity"; 15 "emitter_velocity_random"; 16 "emitter_velocity_over_life"; )"
     R"(17 "emitter_velocity_motion"; 18 "emitter_sizex"; 19 "emitter_sizey"; 20 "emitter_sizez"; )"
     R"(21 "emitter_anglex"; 22 "emitter_angley"; 23 "emitter_anglez"; 24 "emitter_direction"; )"
     R"(25 "emitter_orientx"; 26 "emitter_orienty"; 27 "emitter_orientz"; 28 "emitter_direction_cone"; )"
     R"(40 "emitter_ring_num"; 41 "emitter_grid_group_start"; 42 "emitter_grid_type"; 43 "emitter_gridx"; )"
     R"(44 "emitter_gridy"; 45 "emitter_gridz"; 46 "emitter_grid_shift_x"; 47 "emitter_grid_shift_y"; )"
     R"(48 "emitter_grid_group_end"; 49 "emitter_path_group_start"; 50 "emitter_shape_samples"; )"
     R"(51 "emitter_layer_path_emitting_type"; 52 "emitter_layer_link"; 53 "emitter_layer_map_to"; )"
     R"(54 "emitter_layer_path_emitting_offset"; 55 "emitter_layer_path_trim"; )"
     R"(56 "emitter_layer_path_trim_end"; 57 "emitter_layer_path_subdivide"; )"
     R"(58 "emitter_layer_move_with_over_life"; 59 "emitter_shape_out_time"; 60 "emitter_shape_randomize"; )"
     R"(61 "emitter_path_speed"; 62 "emitter_path_speed_random"; 63 "emitter_path_group_end"; )"
     R"(64 "emitter_layer_group_start"; 65 "emitter_layer_layer"; 66 "emitter_layer_time"; )"
     R"(67 "emitter_layer_use"; 68 "emitter_layer_group_end"; 69 "emitter_obj_group_start"; )"
     R"(70 "emitter_obj_file_name"; 71 "emitter_obj_emit_type"; 72 "emitter_obj_originxy"; )"
     R"(73 "emitter_obj_originz"; 74 "emitter_obj_anglex"; 75 "emitter_obj_angley"; )"
     R"(76 "emitter_obj_anglez"; 77 "emitter_obj_size"; 78 "emitter_obj_subdivide_type"; )"
     R"(79 "emitter_obj_subdivide"; 80 "emitter_obj_surface_pick_type"; 81 "emitter_obj_snap_center"; )"
     R"(82 "emitter_obj_flip_x"; 83 "emitter_obj_flip_y"; 84 "emitter_obj_flip_z"; )"
     R"(85 "emitter_obj_normalize_to_size"; 86 "emitter_obj_sequence"; 87 "emitter_obj_sequence_loop"; )"
     R"(88 "emitter_obj_sequence_offset"; 89 "emitter_obj_group_end"; 90 "emitter_seed")",
     R"(7 ParamEmitterTypeHandler; 8 ParamEmittingTypeHandler; 9 TextDataHandler; 11 OriginXYDataHandler; )"
     R"(16 LineGraphDataHandler; 24 ParamEmittingDirectionHandler; 51 ParamLayerPathEmittTypeHandler; )"
     R"(53 MapToGraphDataHandler; )"
     R"(58 LineGraphDataHandler; 65 LayerDataHandler; 70 FilePathDataHandler; 71 ParamObjEmittTypeHandler)"},
    {"AuxilaryPresetHadler", "Auxilary", 11,
     R"(29 "emitter_secondary_group_start"; 30 "emitter_secondary_percent"; )"
     R"(31 "emitter_secondary_start_time"; 32 "emitter_secondary_end_time"; )"
     R"(33 "emitter_secondary_inherit_group_start"; 34 "emitter_secondary_motion_from_main"; )"
     R"(35 "emitter_secondary_color_from_main"; 36 "emitter_secondary_size_from_main"; )"
     R"(37 "emitter_secondary_life_from_main"; 38 "emitter_secondary_inherit_group_end"; )"
     R"(39 "emitter_secondary_group_end")",
     R"(35 LineGraphDataHandler)"},
    {"ParticlePresetHadler", "Particle", 71,
     R"(7 "particle_type"; 8 "particle_life"; 9 "particle_life_random"; 10 "particle_birth_group_start"; )"
     R"(11 "particle_size"; 12 "particle_size_y"; 13 "particle_size_random"; )"
     R"(14 "particle_size_ratio_from_texture"; 15 "particle_ignore_perspective"; 16 "particle_opacity"; )"
     R"(17 "particle_opacity_random"; 18 "particle_color_grad_use"; 19 "particle_color"; )"
     R"(20 "particle_color_over_life"; 21 "particle_color_use"; 22 "particle_feather"; )"
     R"(23 "particle_tranfer_mode"; 24 "particle_up_vector"; 25 "particle_birth_group_end"; )"
     R"(26 "particle_over_life_group_start"; 27 "particle_size_over_life"; 28 "particle_opacity_over_life"; )"
     R"(29 "particle_over_life_group_end"; 30 "particle_rotation_group_start"; )"
     R"(31 "particle_rotation_orient_type"; 32 "particle_rotation_orient_starting_with"; )"
     R"(33 "particle_rotation_rotationx"; 34 "particle_rotation_rotationy"; )"
     R"(35 "particle_rotation_rotationz"; 36 "particle_rotation_rotation_random"; )"
     R"(37 "particle_rotation_speedx"; 38 "particle_rotation_speedy"; 39 "particle_rotation_speedz"; )"
     R"(40 "particle_rotation_speed_random"; 41 "particle_rotation_over_life"; 42 "particle_quad_anchor_x"; )"
     R"(43 "particle_quad_anchor_y"; 44 "particle_rotation_2d"; 45 "particle_rotation_group_end"; )"
     R"(46 "particle_texture_group_start"; 47 "particle_texture_layer"; )"
     R"(48 "particle_texture_layer_dark_side"; 49 "particle_texture_layer_time"; )"
     R"(50 "particle_texture_color_use"; 51 "particle_texture_group_end"; 52 "particle_spline_group_start"; )"
     R"(53 "particle_spline_offset"; 54 "particle_spline_color_over_path"; )"
     R"(55 "particle_spline_color_mix_over_life"; 56 "particle_spline_size_over_path"; )"
     R"(57 "particle_spline_opacity_over_path"; 58 "particle_spline_group_end"; )"
     R"(59 "particle_shadow_group_start"; 60 "particle_shadow_on"; 61 "particle_shadow_starting_with"; )"
     R"(62 "particle_shadow_size"; 63 "particle_shadow_blur"; 64 "particle_shadow_distance"; )"
     R"(65 "particle_shadow_opacity"; 66 "particle_shadow_opacity_front"; 67 "particle_shadow_color"; )"
     R"(68 "particle_preserve_opacity"; 69 "particle_shadow_only"; 70 "particle_shadow_group_end"; )"
     R"(71 "particle_cloud_group_start"; 72 "particle_cloud_num_circles"; 73 "particle_cloud_size_x"; )"
     R"(74 "particle_cloud_size_y"; 75 "particle_cloud_group_end"; 76 "particle_seed_shift"; )"
     R"(77 "particle_birth_chance")",
     R"(7 ParamParticleTypeHandler; 18 ParamParticleColorTypeHandler; 20 ColorGraphDataHandler; )"
     R"(23 ParamParticleTransferModeHandler; 27 LineGraphDataHandler; 28 LineGraphDataHandler; )"
     R"(32 TextDataHandler; 41 LineGraphDataHandler; 47 LayerDataHandler; 48 LayerDataHandler; 54 ColorGraphDataHandler; )"
     R"(55 LineGraphDataHandler; 56 LineGraphDataHandler; 57 LineGraphDataHandler; 61 TextDataHandler)"},
    {"TransforNodePresetHandler", "Transform", 13,
     R"(16 "transform_anchor_xy"; 17 "transform_anchor_z"; 18 "transform_x"; 19 "transform_y"; )"
     R"(20 "transform_z"; 21 "transform_rotate_x"; 22 "transform_rotate_y"; 23 "transform_rotate_z"; )"
     R"(24 "transform_scale_x"; 25 "transform_scale_y"; 26 "transform_scale_z"; )"
     R"(27 "transform_scale_particles"; 28 "transform_opacity_particles")",
     R"(16 OriginXYDataHandler)"},
    {"ReplicatorNodePresetHadler", "Replicator", 9,
     R"(7 "copies_count"; 8 "copies_offset"; 9 "copies_size"; 10 "copies_rotation"; 11 "copies_blur"; )"
     R"(12 "copies_color"; 13 "copies_color_random"; 14 "copies_color_grad"; 15 "copies_opacity")",
     R"()"},
    {"ReplicatorEmitterNodePresetHadler", "ReplicatorEmitter", 95,
     R"(29 "rep_emitter_type"; 30 "rep_emitter_copies"; 31 "rep_emitter_density"; )"
     R"(32 "rep_emitter_origin_xy"; 33 "rep_emitter_origin_z"; 34 "rep_emitter_path_starting"; )"
     R"(35 "repeater_offset_by_group_start"; 36 "rep_emitter_offset_x"; 37 "rep_emitter_offset_y"; )"
     R"(38 "rep_emitter_offset_z"; 39 "rep_emitter_rotate_x"; 40 "rep_emitter_rotate_y"; )"
     R"(41 "rep_emitter_rotate_z"; 42 "rep_emitter_scale_x"; 43 "rep_emitter_scale_y"; )"
     R"(44 "rep_emitter_scale_z"; 45 "rep_emitter_path_offset"; 46 "rep_emitter_extra_origin_type"; )"
     R"(47 "rep_emitter_offset_using"; 48 "rep_emitter_offset_texture_type"; )"
     R"(49 "rep_emitter_offset_texture_frames"; 50 "repeater_offset_by_group_end"; )"
     R"(51 "repeater_manipulate_group_start"; 52 "rep_emitter_offset_position"; )"
     R"(53 "rep_emitter_offset_angle"; 54 "rep_emitter_offset_color"; 55 "rep_emitter_offset_opacity"; )"
     R"(56 "rep_emitter_inner_rotate_x"; 57 "rep_emitter_inner_rotate_y"; 58 "rep_emitter_inner_rotate_z"; )"
     R"(59 "repeater_manipulate_group_end"; 60 "rep_emitter_original_opacity"; )"
     R"(61 "repeater_sphere_group_start"; 62 "rep_emitter_sphere_size_x"; 63 "rep_emitter_sphere_size_y"; )"
     R"(64 "rep_emitter_sphere_size_z"; 65 "rep_emitter_sphere_seg_x"; 66 "rep_emitter_sphere_seg_y"; )"
     R"(67 "rep_emitter_sphere_orient_center"; 68 "rep_emitter_sphere_full"; )"
     R"(69 "repeater_sphere_group_end"; 70 "repeater_grid_group_start"; 71 "rep_emitter_grid_size_x"; )"
     R"(72 "rep_emitter_grid_size_y"; 73 "rep_emitter_grid_size_z"; 74 "rep_emitter_grid_x"; )"
     R"(75 "rep_emitter_grid_y"; 76 "rep_emitter_grid_z"; 77 "rep_emitter_grid_full"; )"
     R"(78 "repeater_grid_group_end"; 79 "repeater_path_group_start"; 80 "repeater_path_offset_path"; )"
     R"(81 "repeater_path_apply_original"; 82 "repeater_path_color_over_path"; )"
     R"(83 "repeater_path_color_mix_over_life"; 84 "repeater_path_size_over_path"; )"
     R"(85 "repeater_path_opacity_over_path"; 86 "rep_emitter_extra_emitter_size_over_path"; )"
     R"(87 "repeater_path_group_end"; 89 "repeater_corners_sub_type"; 90 "repeater_corners_max"; )"
     R"(91 "repeater_corners_random"; 93 "rep_emitter_curl_group_start"; 94 "rep_emitter_curl_axis"; )"
     R"(95 "rep_emitter_curl_step"; 96 "rep_emitter_curl_scale"; 97 "rep_emitter_curl_levels"; )"
     R"(98 "rep_emitter_curl_amplitude"; 99 "rep_emitter_curl_frequency"; )"
     R"(100 "rep_emitter_curl_evolution_speed"; 101 "rep_emitter_curl_evolution"; )"
     R"(102 "rep_emitter_curl_offsetx"; 103 "rep_emitter_curl_offsety"; 104 "rep_emitter_curl_offsetz"; )"
     R"(105 "rep_emitter_curl_group_end"; 107 "rep_emitter_link_age_copies"; )"
     R"(108 "rep_emitter_extra_emitter_link_life_copies"; 109 "rep_emitter_extra_copies_trim"; )"
     R"(110 "rep_emitter_extra_emitter_rotation_over_path"; 113 "rep_emitter_random_type"; )"
     R"(114 "rep_emitter_extra_copies_random"; 115 "rep_emitter_extra_chance"; )"
     R"(116 "rep_emitter_extra_random_rotation"; 117 "rep_emitter_extra_random_position"; )"
     R"(118 "rep_emitter_extra_random_scale"; 119 "rep_emitter_extra_random_opacity"; )"
     R"(121 "rep_emitter_faces_on"; 122 "rep_emitter_render_particles"; 123 "rep_emitter_skip_faces"; )"
     R"(124 "rep_emitter_faces_size"; 126 "rep_emitter_extra_flip"; 127 "rep_emitter_extra_do_not_rotate"; )"
     R"(128 "rep_emitter_replicate_last_only"; 129 "rep_emitter_extra_seed"; 130 "rep_emitter_extra_reseed")",
     R"(29 ParamRepEmitterTypeHandler; 32 OriginXYDataHandler; 34 TextDataHandler; )"
     R"(82 ColorGraphDataHandler; 83 LineGraphDataHandler; 84 LineGraphDataHandler; )"
     R"(85 LineGraphDataHandler; 86 LineGraphDataHandler; 89 ParamRepEmitterCornersTypeHandler; )"
     R"(108 LineGraphDataHandler; 110 LineGraphDataHandler)"},
    {"AirNodePresetHadler", "Forces", 12,
     R"(7 "forces_gravity"; 8 "forces_gravity_randomize"; 9 "forces_spin_amp_over_life"; 10 "forces_windx"; )"
     R"(11 "forces_windy"; 12 "forces_windz"; 13 "forces_spin"; 14 "forces_spin_freq"; )"
     R"(15 "forces_spin_resist"; 16 "forces_spin_delay"; 17 "forces_air_density"; )"
     R"(18 "forces_air_density_rotation")",
     R"(9 LineGraphDataHandler)"},
    {"ForcesNodeTurbulencePresetHadler", "Turbulence", 24,
     R"(19 "forces_turbulence_type"; 20 "forces_turbulence_choose_axis"; 21 "forces_turbulence_affect"; )"
     R"(22 "forces_turbulence_apply_type"; 23 "forces_turbulence_randomize"; )"
     R"(24 "forces_turbulence_originxy"; 25 "forces_turbulence_originz"; 26 "forces_turbulence_position"; )"
     R"(27 "forces_turbulence_scale"; 28 "forces_turbulence_color"; 29 "forces_turbulence_opacity"; )"
     R"(30 "forces_turbulence_rotation"; 31 "forces_turbulence_over_life"; )"
     R"(32 "forces_turbulence_fractal_scale"; 33 "forces_turbulence_levels"; )"
     R"(34 "forces_turbulence_amplitude"; 35 "forces_turbulence_frequency"; )"
     R"(36 "forces_turbulence_evolution_speed"; 37 "forces_turbulence_evolution"; )"
     R"(38 "forces_turbulence_offsetx"; 39 "forces_turbulence_offsety"; 40 "forces_turbulence_offsetz"; )"
     R"(41 "forces_turbulence_sphere_size"; 42 "forces_turbulence_sphere_feather")",
     R"(19 ParamForcesTurbulenceTypeHandler; 24 OriginXYDataHandler; 31 LineGraphDataHandler)"},
    {"FieldsPresetHadler", "Fields", 70,
     R"(7 "forces_spatial_type"; 8 "forces_spatial_origin_type"; 9 "forces_spatial_origin_start_with"; )"
     R"(10 "forces_spatial_affect_area"; 11 "forces_spatial_positionxy"; 12 "forces_spatial_positionz"; )"
     R"(13 "forces_spatial_amount"; 14 "forces_spatial_particle_bend_amount"; )"
     R"(15 "forces_spatial_particle_strech_amount"; 16 "forces_spatial_particle_twister_amount"; )"
     R"(17 "maps_group_start"; 18 "maps_type"; 19 "maps_size_type"; 20 "maps_source_layer"; )"
     R"(21 "maps_time_sample"; 22 "maps_sample_quality"; 23 "maps_generic_over_length"; )"
     R"(24 "maps_generic_color_over_length"; 25 "maps_use_selection"; 26 "maps_project_type"; )"
     R"(27 "maps_project_apply"; 28 "maps_affect_type"; 29 "maps_affect_offset"; 30 "maps_group_end"; )"
     R"(31 "forces_spatial_particle_basic_group_start"; 32 "forces_spatial_size"; )"
     R"(33 "forces_spatial_size_y"; 34 "forces_spatial_size_z"; 35 "forces_spatial_orient_x"; )"
     R"(36 "forces_spatial_orient_y"; 37 "forces_spatial_orient_z"; 38 "forces_spatial_choose_axis"; )"
     R"(39 "forces_spatial_feather"; 40 "forces_spatial_randomize_amount"; 41 "forces_spatial_invert"; )"
     R"(42 "forces_spatial_particle_black_hole_over_life"; 43 "forces_spatial_projection_type"; )"
     R"(44 "forces_spatial_particle_basic_group_end"; 45 "forces_spatial_particle_affect_group_start"; )"
     R"(46 "forces_spatial_particle_position"; 47 "forces_spatial_particle_size"; )"
     R"(48 "forces_spatial_particle_color_amount"; 49 "forces_spatial_particle_color"; )"
     R"(50 "forces_spatial_particle_opacity_amount"; 51 "forces_spatial_particle_blur_amount"; )"
     R"(52 "forces_spatial_particle_affect_group_end"; 53 "forces_spatial_particle_apply_group_start"; )"
     R"(54 "forces_spatial_do_rotatex"; 55 "forces_spatial_do_rotatey"; 56 "forces_spatial_do_rotatez"; )"
     R"(57 "forces_spatial_do_scalex"; 58 "forces_spatial_do_scaley"; 59 "forces_spatial_do_scalez"; )"
     R"(60 "forces_spatial_particle_apply_group_end"; 61 "forces_spatial_particle_twist_amount"; )"
     R"(62 "forces_spatial_particle_twist_distance"; 63 "forces_spatial_particle_spiral_type"; )"
     R"(64 "forces_spatial_particle_spiral_amount"; 65 "forces_spatial_particle_spiral_amount_size"; )"
     R"(67 "forces_obj_emit_type"; 68 "forces_obj_originxy"; 69 "forces_obj_originz"; )"
     R"(70 "forces_obj_anglex"; 71 "forces_obj_angley"; 72 "forces_obj_anglez"; 73 "param_forces_obj_size"; )"
     R"(74 "forces_obj_subdivide"; 75 "forces_obj_snap_center"; 76 "forces_obj_normalize_to_size"; )"
     R"(77 "forces_obj_file_name")",
     R"(7 ParamForcesSpatialTypeHandler; 8 ParamForcesSpatialOriginTypeHandler; 9 TextDataHandler; )"
     R"(11 OriginXYDataHandler; 20 LayerDataHandler; 23 LineGraphDataHandler; 24 ColorGraphDataHandler; )"
     R"(25 ParamMapsUseSelectionHandler; 42 LineGraphDataHandler; 77 FilePathDataHandler)"},
    {"MotionPresetHadler", "Motion", 26,
     R"(79 "motion_node_motion_type"; 83 "motion_node_starting_with"; 85 "motion_node_origin_xy"; )"
     R"(86 "motion_node_origin_z"; 87 "motion_node_orient_x"; 88 "motion_node_orient_y"; )"
     R"(89 "motion_node_orient_z"; 90 "motion_node_orient_random"; 91 "motion_node_offset_x"; )"
     R"(92 "motion_node_offset_y"; 93 "motion_node_offset_z"; 94 "motion_node_speed"; )"
     R"(95 "motion_node_speed_random"; 96 "motion_node_amp"; 97 "motion_node_randomness"; )"
     R"(98 "motion_node_freq"; 99 "motion_node_decay"; 100 "motion_node_bounce_time"; )"
     R"(101 "motion_node_max_delay"; 102 "motion_node_max_delay_percent"; )"
     R"(103 "motion_node_delay_randomness"; 104 "motion_node_bounce_randomness"; )"
     R"(105 "motion_node_bounce_set_position"; 106 "motion_node_bounce_set_scale"; )"
     R"(107 "motion_node_path_orient"; 108 "motion_node_over_life")",
     R"(79 ParamMotionNodeTypeHandler; 83 TextDataHandler; 85 OriginXYDataHandler; 108 LineGraphDataHandler)"},
    {"LightsNodePresetHadler", "Lights", 8,
     R"(7 "lights_on"; 8 "lights_starting_with"; 9 "lights_ambient"; 10 "lights_diffuse"; )"
     R"(11 "lights_specular"; 12 "lights_specular_shininess"; 13 "lights_reflection_layer"; )"
     R"(14 "lights_reflection_opacity")",
     R"(8 TextDataHandler; 13 LayerDataHandler)"},
    {"ModelDeformNodePresetHandler", "ModelDeform", 53,
     R"(7 "deform_model_type"; 8 "deform_model_affect_area"; 9 "deform_model_positionxy"; )"
     R"(10 "deform_model_positionz"; 11 "deform_model_amount"; 12 "deform_model_particle_bend_amount"; )"
     R"(13 "deform_model_maps_group_start"; 14 "deform_model_maps_size_type"; )"
     R"(15 "deform_model_maps_source_layer"; 16 "deform_model_maps_sample_quality"; )"
     R"(17 "deform_model_maps_project_type"; 18 "deform_model_maps_project_apply"; )"
     R"(19 "deform_model_maps_affect_offset"; 20 "deform_model_maps_group_end"; )"
     R"(21 "deform_model_particle_basic_group_start"; 22 "deform_model_size"; 23 "deform_model_size_y"; )"
     R"(24 "deform_model_size_z"; 25 "deform_model_orient_x"; 26 "deform_model_orient_y"; )"
     R"(27 "deform_model_orient_z"; 28 "deform_model_choose_axis"; 29 "deform_model_feather"; )"
     R"(30 "deform_model_invert"; 31 "deform_model_particle_basic_group_end"; )"
     R"(32 "deform_model_particle_position"; 33 "deform_model_turbulence_type"; )"
     R"(34 "deform_model_turbulence_choose_axis"; 35 "deform_model_turbulence_affect"; )"
     R"(36 "deform_model_turbulence_originxy"; 37 "deform_model_turbulence_originz"; )"
     R"(38 "deform_model_turbulence_position"; 39 "deform_model_turbulence_fractal_scale"; )"
     R"(40 "deform_model_turbulence_levels"; 41 "deform_model_turbulence_amplitude"; )"
     R"(42 "deform_model_turbulence_frequency"; 43 "deform_model_turbulence_evolution_speed"; )"
     R"(44 "deform_model_turbulence_evolution"; 45 "deform_model_turbulence_offsetx"; )"
     R"(46 "deform_model_turbulence_offsety"; 47 "deform_model_turbulence_offsetz"; )"
     R"(48 "deform_model_turbulence_iterations"; 49 "deform_model_turbulence_sphere_size"; )"
     R"(50 "deform_model_turbulence_sphere_feather"; 51 "deform_model_transform_x"; )"
     R"(52 "deform_model_transform_y"; 53 "deform_model_transform_z"; 54 "deform_model_transform_rotate_x"; )"
     R"(55 "deform_model_transform_rotate_y"; 56 "deform_model_transform_rotate_z"; )"
     R"(57 "deform_model_transform_scale_x"; 58 "deform_model_transform_scale_y"; )"
     R"(59 "deform_model_transform_scale_z")",
     R"(9 OriginXYDataHandler; 15 LayerDataHandler; 33 ParamForcesTurbulenceTypeHandler; )"
     R"(36 OriginXYDataHandler)"},
    {"ModelNodePresetHandler", "Model", 42,
     R"(7 "model_obj_model_type"; 8 "material_association"; 10 "model_obj_file_name"; )"
     R"(11 "model_obj_sequence"; 12 "model_obj_sequence_loop"; 13 "model_obj_sequence_offset"; )"
     R"(14 "model_obj_uv_map_type"; 15 "model_obj_normalize_to_size"; )"
     R"(18 "model_obj_primitive_type"; 19 "model_obj_primitive_size_x"; )"
     R"(20 "model_obj_primitive_size_y"; 21 "model_obj_primitive_size_z"; )"
     R"(22 "model_obj_primitive_segment_x"; 23 "model_obj_primitive_segment_y"; )"
     R"(24 "model_obj_primitive_segment_z"; 25 "model_obj_primitive_icosphere_sub"; )"
     R"(26 "model_obj_primitive_bevel_segments"; 27 "model_obj_primitive_bevel_size"; )"
     R"(30 "model_obj_layer_layer"; 31 "model_obj_layer_subdivision"; )"
     R"(32 "model_obj_layer_path_offset"; 33 "model_obj_layer_depth"; )"
     R"(34 "model_obj_extrude_bevel_profile"; 35 "model_obj_extrude_bevel_segments"; )"
     R"(36 "model_obj_extrude_bevel_depth"; 37 "model_obj_extrude_bevel_distance"; )"
     R"(40 "model_obj_inherit_motion_layer"; 41 "model_obj_originxy"; 42 "model_obj_originz"; )"
     R"(43 "model_obj_anglex"; 44 "model_obj_angley"; 45 "model_obj_anglez"; 46 "model_obj_size"; )"
     R"(47 "model_obj_snap_center"; 48 "model_obj_flip_x"; 49 "model_obj_flip_Y"; )"
     R"(50 "model_obj_flip_z"; 51 "model_obj_double_side"; 52 "model_obj_cast_shadow"; )"
     R"(53 "model_obj_accept_shadow"; 54 "model_obj_smooth_normals"; )"
     R"(55 "model_obj_smooth_threshold")",
     R"(8 MaterialAssociationDataHandler; 10 FilePathDataHandler; 30 LayerDataHandler; )"
     R"(34 LineGraphDataHandler; 40 LayerDataHandler)"},
    {"MaterialNodePresetHandler", "Material", 17,
     R"(7 "material_type"; 9 "material_diffuse_amount"; 10 "material_diffuse_ambient_amount"; )"
     R"(11 "material_diffuse_color"; 12 "material_diffuse_mix_amount"; )"
     R"(13 "material_diffuse_map_layer"; 14 "material_diffuse_map_opacity"; )"
     R"(17 "material_gloss_amount"; 18 "material_gloss_map_layer"; 21 "material_reflection_amount"; )"
     R"(22 "material_reflection_map_layer"; 25 "material_bump_amount"; )"
     R"(26 "material_bump_map_layer"; 29 "material_transparent_opacity"; )"
     R"(30 "material_transparent_mix"; 32 "material_texture_time"; 33 "material_id_number")",
     R"(13 LayerDataHandler; 18 LayerDataHandler; 22 LayerDataHandler; 26 LayerDataHandler)"},
    {"OverrideNodePresetHandler", "Override", 20,
     R"(7 "override_source_type"; 8 "override_data"; 10 "override_obj_file_name"; )"
     R"(11 "override_obj_emit_type"; 12 "override_obj_originxy"; 13 "override_obj_originz"; )"
     R"(14 "override_obj_anglex"; 15 "override_obj_angley"; 16 "override_obj_anglez"; )"
     R"(17 "override_obj_size"; 18 "override_obj_subdivie_type"; 19 "override_obj_subdivie"; )"
     R"(20 "override_obj_snap_center"; 21 "override_obj_normalize_to_size"; )"
     R"(22 "override_obj_sequence"; 23 "override_over_life_graph"; 24 "override_color_graph"; )"
     R"(27 "layer_generic_param"; 28 "starting_with_generic_param"; 29 "layer_set_generic_param")",
     R"(7 ParamOverrideGroupSelectorDataHandler; 8 OverrideDataHandler; 10 FilePathDataHandler; )"
     R"(23 LineGraphDataHandler; 24 ColorGraphDataHandler; 27 LayerDataHandler; 28 TextDataHandler; )"
     R"(29 LayerIDArrayDataHandler)"},
    {"PhysicsParamsNodePresetHandler", "Physical", 11,
     R"(7 "physics_params_type"; 8 "physics_params_sim_obj_type"; 9 "physics_params_group"; )"
     R"(10 "physics_params_friction"; 11 "physics_params_bounce"; 12 "physics_params_mass_factor"; )"
     R"(13 "physics_params_damp"; 14 "physics_params_damp_forces"; 15 "physics_params_randomize"; )"
     R"(16 "physics_params_sleep_until_hit"; 17 "physics_params_axis")",
     R"()"},
    {"PhysicsForcesNodePresetHandler", "PhysicalForces", 40,
     R"(7 "physics_forces_type"; 8 "physics_forces_sphere_origin_type"; )"
     R"(9 "physics_forces_sphere_affect"; 10 "physics_forces_sphere_originxy"; )"
     R"(11 "physics_forces_sphere_originz"; 12 "physics_forces_sphere_start_with"; )"
     R"(13 "physics_forces_randomize"; 14 "physics_forces_sphere_amount"; )"
     R"(15 "physics_forces_sphere_amount_rotation"; 16 "physics_forces_sphere_rotation_axis"; )"
     R"(17 "physics_forces_sphere_over_life"; 18 "physics_forces_sphere_size"; )"
     R"(19 "physics_forces_wind_x"; 20 "physics_forces_wind_y"; 21 "physics_forces_wind_z"; )"
     R"(22 "physics_forces_wind_spin_x"; 23 "physics_forces_wind_spin_y"; )"
     R"(24 "physics_forces_wind_spin_z"; 25 "phys_forces_turbulence_noise_type"; )"
     R"(26 "phys_forces_turbulence_type"; 27 "phys_forces_turbulence_choose_axis"; )"
     R"(28 "phys_forces_turbulence_affect"; 29 "phys_forces_turbulence_originxy"; )"
     R"(30 "phys_forces_turbulence_originz"; 31 "phys_forces_turbulence_position"; )"
     R"(32 "phys_forces_turbulence_fractal_scale"; 33 "phys_forces_turbulence_levels"; )"
     R"(34 "phys_forces_turbulence_amplitude"; 35 "phys_forces_turbulence_frequency"; )"
     R"(36 "phys_forces_turbulence_evolution_speed"; 37 "phys_forces_turbulence_evolution"; )"
     R"(38 "phys_forces_turbulence_offsetx"; 39 "phys_forces_turbulence_offsety"; )"
     R"(40 "phys_forces_turbulence_offsetz"; 41 "phys_forces_turbulence_sphere_size"; )"
     R"(42 "phys_forces_turbulence_sphere_feather"; 43 "phys_forces_path_speed"; )"
     R"(44 "phys_forces_path_speed_random"; 45 "phys_forces_path_max_delay_percent"; )"
     R"(46 "phys_forces_path_delay_randomness")",
     R"(12 TextDataHandler; 17 LineGraphDataHandler; 26 ParamForcesTurbulenceTypeHandler; 29 OriginXYDataHandler)"},
};

// One popup table, kept apart from the key rows so that several of them can share it:
// ParamForcesTurbulenceTypeHandler is named by Turbulence at index 19, by ModelDeform at 33 and by
// PhysicalForces at 26, yet its values are written once. A change to such a table therefore
// touches each section that names it. Both fields are pointers to string literals, which live as
// long as the program, so a copy of the struct is cheap and nobody has to free anything. Both have
// the same type, so swapping them in a row would still compile.
struct PopupValueList {
    // Must be spelled exactly as in the handlers strings of the key rows, as this text is the only
    // link between the two tables. Each class occurs once here, so the first match is the only
    // one. The handlers whose names start with Param all have a table, while others, such as
    // TextDataHandler, LineGraphDataHandler or OriginXYDataHandler, have none. Finding no row for
    // those is the normal case and no sign of a broken list. A new popup handler added to a key
    // row needs a row here as well to keep that rule.
    const char* tableClass;
    // The number is the popup's value and not a position, so it has to be read and can't be
    // counted. Most tables start at 1, but ParamOverrideGroupSelectorDataHandler starts at 0, so
    // its second pair has value 1. ParamMotionNodeTypeHandler goes from 4 to 6, so its fifth pair
    // has value 6 and value 5 has no name, much like 4 in TestModeTable. The pairs are separated
    // and joined as in PresetKeyList::keys, with no separator after the last. There is no count
    // beside them, so a pair lost to a missing separator has no number to show it.
    const char* rows;
};

// To go from a parameter to a value name, take the class from the key row and look for it here.
// Emitter index 51 gives ParamLayerPathEmittTypeHandler, and value 2 in that table is
// "QUORVALE_EMITTER_LAYER_PATH_EMIT_TYPE_OUTLINE_RANDOM". Search by name and not by position: the
// key rows come to ParamRepEmitterTypeHandler before ParamForcesTurbulenceTypeHandler, while here
// they stand the other way round. The array takes its size from the rows, so a loop over it picks
// up an added row by itself. Being inline, it can be included in several source files and remains
// one object in the program.
inline constexpr PopupValueList kPopupValueLists[] = {
    {"ParamEmitterTypeHandler",
     R"(1 "QUORVALE_EMITTER_TYPE_POINT"; 2 "QUORVALE_EMITTER_TYPE_BOX"; 3 "QUORVALE_EMITTER_TYPE_SPHERE"; )"
     R"(4 "QUORVALE_EMITTER_TYPE_LAYER"; 5 "QUORVALE_EMITTER_TYPE_LAYER_SET"; )"
     R"(6 "QUORVALE_EMITTER_TYPE_GRID"; 7 "QUORVALE_EMITTER_TYPE_LIGHT"; 8 "QUORVALE_EMITTER_TYPE_RING"; )"
     R"(9 "QUORVALE_EMITTER_TYPE_OBJ"; 10 "QUORVALE_EMITTER_TYPE_SPLINE"; 11 "QUORVALE_EMITTER_TYPE_SHAPE"; )"
     R"(12 "QUORVALE_EMITTER_TYPE_FILE")"},
    {"ParamEmittingTypeHandler",
     R"(1 "QUORVALE_EMITTER_EMITTING_TYPE_ENDLESS"; 2 "QUORVALE_EMITTER_EMITTING_TYPE_ONCE"; )"
     R"(3 "QUORVALE_EMITTER_EMITTING_TYPE_SEQUENCED"; 4 "QUORVALE_EMITTER_EMITTING_TYPE_RANDOMIZED"; )"
     R"(5 "QUORVALE_EMITTER_EMITTING_TYPE_PATTERN"; 6 "QUORVALE_EMITTER_EMITTING_TYPE_REPEATED")"},
    {"ParamEmittingDirectionHandler",
     R"(1 "QUORVALE_EMITTER_DIRECTION_UNIFORM"; 2 "QUORVALE_EMITTER_DIRECTION_DIRECTIONAL"; )"
     R"(3 "QUORVALE_EMITTER_DIRECTION_BI_DIRECTIONAL"; 4 "QUORVALE_EMITTER_DIRECTION_OUTWARDS"; )"
     R"(5 "QUORVALE_EMITTER_DIRECTION_MASK_OUTWARD")"},
    {"ParamLayerPathEmittTypeHandler",
     R"(1 "QUORVALE_EMITTER_LAYER_PATH_EMIT_TYPE_VOLUME"; )"
     R"(2 "QUORVALE_EMITTER_LAYER_PATH_EMIT_TYPE_OUTLINE_RANDOM"; )"
     R"(3 "QUORVALE_EMITTER_LAYER_PATH_EMIT_TYPE_OUTLINE_ORDERED")"},
    {"ParamObjEmittTypeHandler",
     R"(1 "QUORVALE_EMITTER_OBJ_EMIT_TYPE_VERTICES"; 2 "QUORVALE_EMITTER_OBJ_EMIT_TYPE_FACE_OUTLINE"; )"
     R"(3 "QUORVALE_EMITTER_OBJ_EMIT_TYPE_VOLUME"; 4 "QUORVALE_EMITTER_OBJ_EMIT_TYPE_FACE"; )"
     R"(5 "QUORVALE_EMITTER_OBJ_EMIT_TYPE_SURFACE")"},
    {"ParamParticleTypeHandler",
     R"(1 "QUORVALE_PARTICLE_TYPE_SHAPE_CIRCLE"; 2 "QUORVALE_PARTICLE_TYPE_SHAPE_SHAPE"; )"
     R"(3 "QUORVALE_PARTICLE_TYPE_SHAPE_CLOUD"; 4 "QUORVALE_PARTICLE_TYPE_SHAPE_LAYER"; )"
     R"(5 "QUORVALE_PARTICLE_TYPE_SHAPE_OBJ_FACE"; 6 "QUORVALE_PARTICLE_TYPE_SHAPE_MODEL")"},
    {"ParamParticleColorTypeHandler",
     R"(1 "QUORVALE_PARTICLE_COLOR_GRAD_USE_SOLID"; 2 "QUORVALE_PARTICLE_COLOR_GRAD_USE_OVER_LIFE"; )"
     R"(3 "QUORVALE_PARTICLE_COLOR_GRAD_USE_RANDOM_FROM_GRAD"; )"
     R"(4 "QUORVALE_PARTICLE_COLOR_GRAD_USE_LOOP_FROM_GRAD"; )"
     R"(5 "QUORVALE_PARTICLE_COLOR_GRAD_USE_OVER_PATH"; )"
     R"(6 "QUORVALE_PARTICLE_COLOR_GRAD_USE_MIX_OVER_LIFE_PATH")"},
    {"ParamParticleTransferModeHandler",
     R"(1 "QUORVALE_PARTICLE_TRANSFER_MODE_NORMAL"; 2 "QUORVALE_PARTICLE_TRANSFER_MODE_ADD"; )"
     R"(3 "QUORVALE_PARTICLE_TRANSFER_MODE_SCREEN"; 4 "QUORVALE_PARTICLE_TRANSFER_MODE_STENCIL")"},
    {"ParamForcesTurbulenceTypeHandler",
     R"(1 "QUORVALE_TURBULENCE_TYPE_NORMAL"; 2 "QUORVALE_TURBULENCE_TYPE_RADIAL"; )"
     R"(3 "QUORVALE_TURBULENCE_TYPE_RADIAL2"; 4 "QUORVALE_TURBULENCE_TYPE_AXIS"; )"
     R"(5 "QUORVALE_TURBULENCE_TYPE_ONE_SIDE_AXIS")"},
    {"ParamRepEmitterTypeHandler",
     R"(1 "QUORVALE_REPLICATE_EMITTER_OFFSET"; 2 "QUORVALE_REPLICATE_EMITTER_GRID"; )"
     R"(3 "QUORVALE_REPLICATE_EMITTER_SPHERE"; 4 "QUORVALE_REPLICATE_EMITTER_LINEAR"; )"
     R"(5 "QUORVALE_REPLICATE_EMITTER_LINES"; 6 "QUORVALE_REPLICATE_EMITTER_PATH"; )"
     R"(7 "QUORVALE_REPLICATE_EMITTER_SPLINE"; 8 "QUORVALE_REPLICATE_EMITTER_SCATTER"; )"
     R"(9 "QUORVALE_REPLICATE_EMITTER_CURL"; 10 "QUORVALE_REPLICATE_EMITTER_OBJECT")"},
    {"ParamRepEmitterCornersTypeHandler",
     R"(1 "QUORVALE_REPLICATE_EMITTER_CORNER_TYPE_DEFAULT"; )"
     R"(2 "QUORVALE_REPLICATE_EMITTER_CORNER_TYPE_STRAIGHT_UP"; )"
     R"(3 "QUORVALE_REPLICATE_EMITTER_CORNER_TYPE_DIAGONAL"; )"
     R"(4 "QUORVALE_REPLICATE_EMITTER_CORNER_TYPE_DIAGONAL_UP")"},
    {"ParamMotionNodeTypeHandler",
     R"(1 "QUORVALE_MOTION_NODE_TYPE_PATH"; 2 "QUORVALE_MOTION_NODE_TYPE_CIRCLE"; )"
     R"(3 "QUORVALE_MOTION_NODE_TYPE_SINE"; 4 "QUORVALE_MOTION_NODE_TYPE_BOUNCE"; )"
     R"(6 "QUORVALE_MOTION_NODE_TYPE_SPLINE")"},
    {"ParamForcesSpatialTypeHandler",
     R"(1 "QUORVALE_FORCES_SPATIAL_TYPE_SPHERE"; 2 "QUORVALE_FORCES_SPATIAL_TYPE_BOX"; )"
     R"(3 "QUORVALE_FORCES_SPATIAL_TYPE_GRAD"; 4 "QUORVALE_FORCES_SPATIAL_TYPE_GRAD_RADIAL"; )"
     R"(5 "QUORVALE_FORCES_SPATIAL_TYPE_BLACK_HOLE"; 6 "QUORVALE_FORCES_SPATIAL_TYPE_OBJ"; )"
     R"(7 "QUORVALE_FORCES_SPATIAL_TYPE_BENDER"; 8 "QUORVALE_FORCES_SPATIAL_TYPE_STRECH"; )"
     R"(9 "QUORVALE_FORCES_SPATIAL_TYPE_TWISTER"; 10 "QUORVALE_FORCES_SPATIAL_TYPE_SPIRAL"; )"
     R"(11 "QUORVALE_FORCES_SPATIAL_TYPE_MAPS")"},
    {"ParamForcesSpatialOriginTypeHandler",
     R"(1 "QUORVALE_FORCES_SPATIAL_ORIGIN_USE_POINT"; 2 "QUORVALE_FORCES_SPATIAL_ORIGIN_USE_NULLS"; )"
     R"(3 "QUORVALE_FORCES_SPATIAL_ORIGIN_USE_LIGHTS"; 4 "QUORVALE_FORCES_SPATIAL_ORIGIN_USE_OBJ")"},
    {"ParamMapsUseSelectionHandler",
     R"(1 "QUORVALE_DEFORMER_SPATIAL_MAPS_AFFECT_OPACITY"; 2 "QUORVALE_DEFORMER_SPATIAL_MAPS_AFFECT_SIZE"; )"
     R"(3 "QUORVALE_DEFORMER_SPATIAL_MAPS_AFFECT_COLOR"; )"
     R"(4 "QUORVALE_DEFORMER_SPATIAL_MAPS_AFFECT_POSITION"; )"
     R"(5 "QUORVALE_DEFORMER_SPATIAL_MAPS_AFFECT_ROTATION"; )"
     R"(6 "QUORVALE_DEFORMER_SPATIAL_MAPS_AFFECT_TEXTURE")"},
    {"ParamOverrideGroupSelectorDataHandler",
     R"(0 "QUORVALE_OVERRIDE_GROUP_NONDE"; 1 "QUORVALE_OVERRIDE_GROUP_LAYER"; )"
     R"(2 "QUORVALE_OVERRIDE_GROUP_STARTING_WITH"; 3 "QUORVALE_OVERRIDE_GROUP_OBJ"; )"
     R"(4 "QUORVALE_OVERRIDE_GROUP_COLOR_GRAPH"; 5 "QUORVALE_OVERRIDE_GROUP_OVER_LIFE_GRAPH")"},
};
// clang-format on
