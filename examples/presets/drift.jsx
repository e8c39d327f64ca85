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
        {"param": "emitter_rate", "values": [{"time": 0, "value": 400}]},
        {"param": "emitter_originxy", "values": [{"time": 0, "value": [128, 14.4]}]},
        {"param": "emitter_sizex", "values": [{"time": 0, "value": 280}]},
        {"param": "emitter_sizey", "values": [{"time": 0, "value": 10}]},
        {"param": "emitter_sizez", "values": [{"time": 0, "value": 100}]},
        {"param": "emitter_velocity", "values": [{"time": 0, "value": 45}]},
        {"param": "emitter_velocity_random", "values": [{"time": 0, "value": 40}]},
        {"param": "emitter_direction", "values": [{"time": 0, "value": 2}]},
        {"param": "emitter_orientz", "values": [{"time": 0, "value": 90}]},
        {"param": "emitter_direction_cone", "values": [{"time": 0, "value": 50}]}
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
      "nodeType": "Forces",
      "nodeName": "Forces",
      "params": [
        {"param": "forces_gravity", "values": [{"time": 0, "value": 12.5}]},
        {"param": "forces_windx", "values": [{"time": 0, "value": 45}]},
        {"param": "forces_windy", "values": [{"time": 0, "value": 7.5}]},
        {"param": "forces_air_density", "values": [{"time": 0, "value": 40}]}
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
        {"param": "particle_life", "values": [{"time": 0, "value": 3.5}]},
        {"param": "particle_life_random", "values": [{"time": 0, "value": 25}]},
        {"param": "particle_size", "values": [{"time": 0, "value": 2}]},
        {"param": "particle_size_random", "values": [{"time": 0, "value": 60}]},
        {"param": "particle_color", "values": [{"time": 0, "value": [1, 0.86, 0.92, 1]}]},
        {"param": "particle_feather", "values": [{"time": 0, "value": 60}]}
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
