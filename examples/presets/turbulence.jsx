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
        {"param": "emitter_rate", "values": [{"time": 0, "value": 2000}]},
        {"param": "emitter_originxy", "values": [{"time": 0, "value": [160, 50]}]},
        {"param": "emitter_sizex", "values": [{"time": 0, "value": 160}]},
        {"param": "emitter_sizey", "values": [{"time": 0, "value": 0}]},
        {"param": "emitter_sizez", "values": [{"time": 0, "value": 0}]},
        {"param": "emitter_velocity", "values": [{"time": 0, "value": 50}]},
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
      "nodeType": "Turbulence",
      "nodeName": "Turbulence",
      "params": [
        {"param": "forces_turbulence_type", "values": [{"time": 0, "value": 1}]},
        {"param": "forces_turbulence_affect", "values": [{"time": 0, "value": 1}]},
        {"param": "forces_turbulence_apply_type", "values": [{"time": 0, "value": 1}]},
        {"param": "forces_turbulence_position", "values": [{"time": 0, "value": 60}]},
        {"param": "forces_turbulence_scale", "values": [{"time": 0, "value": 40}]},
        {"param": "forces_turbulence_fractal_scale", "values": [{"time": 0, "value": 100}]},
        {"param": "forces_turbulence_levels", "values": [{"time": 0, "value": 2}]},
        {"param": "forces_turbulence_frequency", "values": [{"time": 0, "value": 15}]},
        {"param": "forces_turbulence_evolution_speed", "values": [{"time": 0, "value": 10}]}
      ],
      "uid": 3,
      "uiParentGroupUID": 2,
      "switch_active": 1,
      "switch_solo": 0,
      "switch_shy": 0,
      "switch_helpers": 1,
      "position": [190, 60],
      "outputs": [{"output": 0, "links": [{"uid": 4, "input": 0}]}]
    },
    {
      "nodeType": "Particle",
      "nodeName": "Particle",
      "params": [
        {"param": "particle_life", "values": [{"time": 0, "value": 2}]},
        {"param": "particle_life_random", "values": [{"time": 0, "value": 10}]},
        {"param": "particle_size", "values": [{"time": 0, "value": 2}]},
        {"param": "particle_size_random", "values": [{"time": 0, "value": 40}]},
        {"param": "particle_color", "values": [{"time": 0, "value": [1, 0.55, 0.95, 0.8]}]},
        {"param": "particle_feather", "values": [{"time": 0, "value": 40}]},
        {"param": "particle_tranfer_mode", "values": [{"time": 0, "value": 2}]}
      ],
      "uid": 4,
      "uiParentGroupUID": 2,
      "switch_active": 1,
      "switch_solo": 0,
      "switch_shy": 0,
      "switch_helpers": 1,
      "position": [360, 80],
      "outputs": [{"output": 0, "links": []}]
    }
  ],
  "uidConversionTable": {"1001": 1, "0": 2, "1002": 3, "1003": 4}
}
