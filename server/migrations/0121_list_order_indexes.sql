-- Indexes in exactly the orders the client lists rows in.
--
-- The client orders by "<column> <direction> nulls last, id": an index only serves an order
-- whose null placement matches (a plain DESC index sorts nulls first), and the trailing id
-- lets a page be read off the index without sorting the cards that share a time (an import
-- stamps hundreds with one). The indexes they replace served the same lists in a weaker
-- form, so they go.

-- Live cards of an owner: the card list's orders, newest first by default.
create index if not exists bookmarks_user_live_created_idx
  on public.bookmarks (user_id, created_at desc nulls last, id) where deleted_at is null;
create index if not exists bookmarks_user_live_updated_idx
  on public.bookmarks (user_id, updated_at desc nulls last, id) where deleted_at is null;
create index if not exists bookmarks_user_live_title_idx
  on public.bookmarks (user_id, title, id) where deleted_at is null;
create index if not exists bookmarks_user_live_domain_idx
  on public.bookmarks (user_id, domain, id) where deleted_at is null;
create index if not exists bookmarks_user_live_favorite_idx
  on public.bookmarks (user_id, created_at desc nulls last, id)
  where deleted_at is null and is_favorite;
-- The chunks of an unpaged read (section counts) follow the id.
create index if not exists bookmarks_user_live_id_idx
  on public.bookmarks (user_id, id) where deleted_at is null;
drop index if exists public.bookmarks_user_created_idx;
drop index if exists public.bookmarks_user_updated_idx;
drop index if exists public.bookmarks_user_title_idx;
drop index if exists public.bookmarks_user_domain_idx;
drop index if exists public.bookmarks_user_favorite_idx;

-- A collection's live cards (its page and the shared side of every list).
create index if not exists bookmarks_collection_live_created_idx
  on public.bookmarks (collection_id, created_at desc nulls last, id) where deleted_at is null;

-- The trash and the reminders.
create index if not exists bookmarks_user_trash_order_idx
  on public.bookmarks (user_id, deleted_at desc nulls last, id) where deleted_at is not null;
drop index if exists public.bookmarks_user_trash_idx;
create index if not exists bookmarks_user_remind_order_idx
  on public.bookmarks (user_id, remind_at, id) where remind_at is not null and deleted_at is null;
drop index if exists public.bookmarks_user_remind_idx;

-- Notes and highlights of a card, newest first.
create index if not exists notes_bookmark_created_order_idx
  on public.notes (bookmark_id, created_at desc nulls last);
drop index if exists public.notes_bookmark_created_idx;
create index if not exists highlights_bookmark_created_order_idx
  on public.highlights (bookmark_id, created_at desc nulls last);
drop index if exists public.highlights_bookmark_created_idx;
