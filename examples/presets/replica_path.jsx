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
          {"time": 0, "value": [40, 90, 0]},
          {"time": 0.5, "value": [160, 30, 0]},
          {"time": 1, "value": [280, 90, 0]}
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
        {"param": "emitter_rate", "values": [{"time": 0, "value": 150}]},
        {"param": "emitter_originxy", "values": [{"time": 0, "value": [40, 90]}]},
        {"param": "emitter_velocity", "values": [{"time": 0, "value": 8}]},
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
      "outputs": [{"output": 0, "links": [{"uid": 4, "input": 0}]}]
    },
    {
      "nodeType": "ReplicatorEmitter",
      "nodeName": "Replica",
      "params": [
        {"param": "rep_emitter_type", "values": [{"time": 0, "value": 6}]},
        {"param": "rep_emitter_copies", "values": [{"time": 0, "value": 12}]},
        {"param": "rep_emitter_density", "values": [{"time": 0, "value": 100}]},
        {"param": "rep_emitter_origin_xy", "values": [{"time": 0, "value": [40, 90]}]},
        {"param": "rep_emitter_origin_z", "values": [{"time": 0, "value": 0}]},
        {"param": "rep_emitter_path_starting", "values": [{"time": 0, "value": "Path"}]},
        {"param": "rep_emitter_path_offset", "values": [{"time": 0, "value": 8}]}
      ],
      "uid": 3,
      "uiParentGroupUID": 2,
      "switch_active": 1,
      "switch_solo": 0,
      "switch_shy": 0,
      "switch_helpers": 1,
      "position": [360, 60],
      "outputs": [{"output": 0, "links": []}]
    },
    {
      "nodeType": "Particle",
      "nodeName": "Particle",
      "params": [
        {"param": "particle_life", "values": [{"time": 0, "value": 1}]},
        {"param": "particle_life_random", "values": [{"time": 0, "value": 10}]},
        {"param": "particle_size", "values": [{"time": 0, "value": 3}]},
        {"param": "particle_size_random", "values": [{"time": 0, "value": 40}]},
        {"param": "particle_color", "values": [{"time": 0, "value": [1, 0.55, 0.85, 1]}]},
        {"param": "particle_feather", "values": [{"time": 0, "value": 50}]},
        {"param": "particle_tranfer_mode", "values": [{"time": 0, "value": 2}]}
      ],
      "uid": 4,
      "uiParentGroupUID": 2,
      "switch_active": 1,
      "switch_solo": 0,
      "switch_shy": 0,
      "switch_helpers": 1,
      "position": [190, 80],
      "outputs": [{"output": 0, "links": [{"uid": 3, "input": 0}]}]
    }
  ],
  "uidConversionTable": {"1001": 1, "0": 2, "1002": 3, "1003": 4}
}
