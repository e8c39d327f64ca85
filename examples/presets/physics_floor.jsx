{
  "presetType": "general",
  "presetRes": [320, 180],
  "peripherals": [],
  "nodes": [
    {
      "nodeType": "Emitter",
      "nodeName": "Emitter",
      "params": [
        {"param": "emitter_type", "values": [{"time": 0, "value": 2}]},
        {"param": "emitter_rate", "values": [{"time": 0, "value": 60}]},
        {"param": "emitter_originxy", "values": [{"time": 0, "value": [140, 20]}]},
        {"param": "emitter_sizex", "values": [{"time": 0, "value": 35}]},
        {"param": "emitter_sizey", "values": [{"time": 0, "value": 0}]},
        {"param": "emitter_sizez", "values": [{"time": 0, "value": 0}]},
        {"param": "emitter_velocity", "values": [{"time": 0, "value": 150}]},
        {"param": "emitter_velocity_random", "values": [{"time": 0, "value": 0}]},
        {"param": "emitter_direction", "values": [{"time": 0, "value": 2}]},
        {"param": "emitter_orientz", "values": [{"time": 0, "value": 90}]},
        {"param": "emitter_direction_cone", "values": [{"time": 0, "value": 0}]}
      ],
      "uid": 1,
      "uiParentGroupUID": 2,
      "switch_active": 1,
      "switch_solo": 0,
      "switch_shy": 0,
      "switch_helpers": 1,
      "position": [20, 40],
      "outputs": [{"output": 0, "links": [{"uid": 3, "input": 0}]}]
    },
    {
      "nodeType": "Particle",
      "nodeName": "Particle",
      "params": [
        {"param": "particle_life", "values": [{"time": 0, "value": 10}]},
        {"param": "particle_life_random", "values": [{"time": 0, "value": 0}]},
        {"param": "particle_size", "values": [{"time": 0, "value": 3}]},
        {"param": "particle_size_random", "values": [{"time": 0, "value": 0}]},
        {"param": "particle_color", "values": [{"time": 0, "value": [1, 1, 0.85, 0.4]}]},
        {"param": "particle_feather", "values": [{"time": 0, "value": 20}]}
      ],
      "uid": 3,
      "uiParentGroupUID": 2,
      "switch_active": 1,
      "switch_solo": 0,
      "switch_shy": 0,
      "switch_helpers": 1,
      "position": [190, 40],
      "outputs": [{"output": 0, "links": [{"uid": 4, "input": 0}]}]
    },
    {
      "nodeType": "Physical",
      "nodeName": "Particle Bodies",
      "params": [
        {"param": "physics_params_type", "values": [{"time": 0, "value": 1}]},
        {"param": "physics_params_sim_obj_type", "values": [{"time": 0, "value": 1}]},
        {"param": "physics_params_friction", "values": [{"time": 0, "value": 5}]},
        {"param": "physics_params_bounce", "values": [{"time": 0, "value": 0}]},
        {"param": "physics_params_mass_factor", "values": [{"time": 0, "value": 100}]}
      ],
      "uid": 4,
      "uiParentGroupUID": 2,
      "switch_active": 1,
      "switch_solo": 0,
      "switch_shy": 0,
      "switch_helpers": 1,
      "position": [360, 40],
      "outputs": [{"output": 0, "links": []}]
    },
    {
      "nodeType": "ModelDeform",
      "nodeName": "Tilt",
      "params": [
        {"param": "deform_model_type", "values": [{"time": 0, "value": 2}]},
        {"param": "deform_model_transform_rotate_z", "values": [{"time": 0, "value": 25}]}
      ],
      "uid": 5,
      "uiParentGroupUID": 2,
      "switch_active": 1,
      "switch_solo": 0,
      "switch_shy": 0,
      "switch_helpers": 1,
      "position": [530, 160],
      "outputs": [{"output": 0, "links": []}]
    },
    {
      "nodeType": "Physical",
      "nodeName": "Floor Body",
      "params": [
        {"param": "physics_params_type", "values": [{"time": 0, "value": 2}]},
        {"param": "physics_params_sim_obj_type", "values": [{"time": 0, "value": 3}]},
        {"param": "physics_params_friction", "values": [{"time": 0, "value": 5}]},
        {"param": "physics_params_bounce", "values": [{"time": 0, "value": 0}]}
      ],
      "uid": 7,
      "uiParentGroupUID": 2,
      "switch_active": 1,
      "switch_solo": 0,
      "switch_shy": 0,
      "switch_helpers": 1,
      "position": [360, 160],
      "outputs": [{"output": 0, "links": [{"uid": 5, "input": 0}]}]
    },
    {
      "nodeType": "Model",
      "nodeName": "Floor",
      "params": [
        {"param": "model_obj_model_type", "values": [{"time": 0, "value": 2}]},
        {"param": "model_obj_primitive_type", "values": [{"time": 0, "value": 1}]},
        {"param": "model_obj_primitive_size_x", "values": [{"time": 0, "value": 160}]},
        {"param": "model_obj_primitive_size_y", "values": [{"time": 0, "value": 8}]},
        {"param": "model_obj_primitive_size_z", "values": [{"time": 0, "value": 80}]},
        {"param": "model_obj_primitive_segment_x", "values": [{"time": 0, "value": 4}]},
        {"param": "model_obj_primitive_segment_y", "values": [{"time": 0, "value": 1}]},
        {"param": "model_obj_primitive_segment_z", "values": [{"time": 0, "value": 2}]}
      ],
      "uid": 6,
      "uiParentGroupUID": 2,
      "switch_active": 1,
      "switch_solo": 0,
      "switch_shy": 0,
      "switch_helpers": 1,
      "position": [190, 160],
      "outputs": [{"output": 0, "links": [{"uid": 7, "input": 0}]}]
    }
  ],
  "uidConversionTable": {"1001": 1, "0": 2, "1002": 3, "1003": 4, "1004": 5, "1005": 7, "1006": 6}
}
