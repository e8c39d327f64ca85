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
        {"param": "emitter_rate", "values": [{"time": 0, "value": 1500}]},
        {"param": "emitter_originxy", "values": [{"time": 0, "value": [160, 90]}]},
        {"param": "emitter_sizex", "values": [{"time": 0, "value": 75}]},
        {"param": "emitter_sizey", "values": [{"time": 0, "value": 0}]},
        {"param": "emitter_sizez", "values": [{"time": 0, "value": 0}]},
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
      "outputs": [{"output": 0, "links": [{"uid": 3, "input": 0}]}]
    },
    {
      "nodeType": "Transform",
      "nodeName": "Transform",
      "params": [
        {"param": "transform_anchor_xy", "values": [{"time": 0, "value": [160, 90]}]},
        {"param": "transform_anchor_z", "values": [{"time": 0, "value": 0}]},
        {"param": "transform_rotate_z", "values": [{"time": 0, "value": 40}]},
        {"param": "transform_scale_x", "values": [{"time": 0, "value": 120}]},
        {"param": "transform_scale_y", "values": [{"time": 0, "value": 120}]},
        {"param": "transform_scale_particles", "values": [{"time": 0, "value": 200}]},
        {"param": "transform_opacity_particles", "values": [{"time": 0, "value": 70}]}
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
        {"param": "particle_size", "values": [{"time": 0, "value": 1.5}]},
        {"param": "particle_size_random", "values": [{"time": 0, "value": 40}]},
        {"param": "particle_color", "values": [{"time": 0, "value": [1, 0.6, 0.75, 1]}]},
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
