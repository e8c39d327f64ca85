{
  "presetType": "general",
  "presetRes": [320, 180],
  "peripherals": [
    {
      "nodeType": "AE_Light",
      "nodeName": "Path Light",
      "lightType": "point",
      "uid": 10000,
      "position": [150, 350],
      "outputs": [],
      "params": [
        {"param": "AEGP_LayerStream_POSITION", "values": [
          {"time": 0, "value": [50, 140, 0]},
          {"time": 0.2, "value": [160, 40, 0]},
          {"time": 0.36, "value": [270, 140, 0]}
        ]}
      ]
    }
  ],
  "nodes": [
    {
      "nodeType": "Emitter",
      "nodeName": "Emitter",
      "params": [
        {"param": "emitter_type", "values": [{"time": 0, "value": 1}]},
        {"param": "emitter_rate", "values": [{"time": 0, "value": 800}]},
        {"param": "emitter_originxy", "values": [{"time": 0, "value": [50, 140]}]},
        {"param": "emitter_velocity", "values": [{"time": 0, "value": 12}]},
        {"param": "emitter_velocity_random", "values": [{"time": 0, "value": 50}]},
        {"param": "emitter_direction", "values": [{"time": 0, "value": 1}]}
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
      "nodeType": "Motion",
      "nodeName": "Motion",
      "params": [
        {"param": "motion_node_motion_type", "values": [{"time": 0, "value": 1}]},
        {"param": "motion_node_starting_with", "values": [{"time": 0, "value": "Path"}]},
        {"param": "motion_node_speed", "values": [{"time": 0, "value": 100}]},
        {"param": "motion_node_speed_random", "values": [{"time": 0, "value": 0}]},
        {"param": "motion_node_delay_randomness", "values": [{"time": 0, "value": 0}]}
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
        {"param": "particle_size", "values": [{"time": 0, "value": 3}]},
        {"param": "particle_size_random", "values": [{"time": 0, "value": 40}]},
        {"param": "particle_color", "values": [{"time": 0, "value": [1, 1, 0.85, 0.45]}]},
        {"param": "particle_feather", "values": [{"time": 0, "value": 50}]},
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
