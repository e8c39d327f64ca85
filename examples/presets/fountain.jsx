{
  "presetType": "general",
  "presetRes": [320, 180],
  "peripherals": [],
  "nodes": [
    {
      "nodeType": "Emitter",
      "nodeName": "Emitter",
      "params": [
        {"param": "emitter_type", "values": [{"time": 0, "value": 1}]},
        {"param": "emitter_rate", "values": [{"time": 0, "value": 300}]},
        {"param": "emitter_originxy", "values": [{"time": 0, "value": [160, 153]}]},
        {"param": "emitter_velocity", "values": [{"time": 0, "value": 140}]},
        {"param": "emitter_velocity_random", "values": [{"time": 0, "value": 15}]},
        {"param": "emitter_direction", "values": [{"time": 0, "value": 2}]},
        {"param": "emitter_orientz", "values": [{"time": 0, "value": -90}]},
        {"param": "emitter_direction_cone", "values": [{"time": 0, "value": 25}]}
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
        {"param": "forces_gravity", "values": [{"time": 0, "value": 110}]},
        {"param": "forces_gravity_randomize", "values": [{"time": 0, "value": 10}]}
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
        {"param": "particle_life", "values": [{"time": 0, "value": 2.4}]},
        {"param": "particle_life_random", "values": [{"time": 0, "value": 20}]},
        {"param": "particle_size", "values": [{"time": 0, "value": 2.5}]},
        {"param": "particle_size_random", "values": [{"time": 0, "value": 50}]},
        {"param": "particle_color", "values": [{"time": 0, "value": [1, 1, 0.72, 0.32]}]},
        {"param": "particle_feather", "values": [{"time": 0, "value": 40}]},
        {"param": "particle_tranfer_mode", "values": [{"time": 0, "value": 2}]},
        {"param": "particle_opacity_over_life", "values": [{"time": 0, "value": {"type": 0, "points": [[0, 1], [0.7, 1], [1, 0]]}}]}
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
