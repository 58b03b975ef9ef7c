-- The owner's side of a card list read from the index alone.
--
-- Every read is filtered by the whole read rule (own or shared), which names collection_id
-- and deleted_at besides the owner. When the index of the list's order carries those two
-- as well, the keys of a page are read without visiting any card: a page at offset 9,950
-- reads 10,000 index entries instead of 10,000 cards. The planner also prices the owner's
-- ordered range low enough to prefer it to collecting and sorting every card of the owner
-- (it cannot tell that the rule's own side repeats the range's condition, so it expects
-- most rows of the range to be filtered out).
--
-- These replace the owner indexes of the default order (newest first) and of the id order
-- (the chunks of unpaged reads); deleted_at is always null in them, so it costs no space.

create index if not exists bookmarks_user_live_created_cover_idx
  on public.bookmarks (user_id, created_at desc nulls last, id) include (collection_id, deleted_at)
  where deleted_at is null;
drop index if exists public.bookmarks_user_live_created_idx;

create index if not exists bookmarks_user_live_id_cover_idx
  on public.bookmarks (user_id, id) include (collection_id, deleted_at)
  where deleted_at is null;
drop index if exists public.bookmarks_user_live_id_idx;
