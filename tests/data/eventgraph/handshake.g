.model hs
.inputs ack
.outputs req
.graph
req+ ack+
ack+ req-
req- ack-
ack- req+
.marking {<ack-,req+>}
.end
