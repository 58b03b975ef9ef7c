-- Row-level security and table privileges.
--
-- Who is who: the owner of a collection is collections.user_id; a member has a row in
-- collection_collaborators as viewer or editor. Members see the live cards of the
-- collections shared with them; editors also change them. Trashed cards are visible to
-- their own owner only, so no member ever lists or purges someone else's trash. The
-- anonymous role reaches no table at all (only get_public_collection and get_invite_info).
--
-- The collection and membership lookups are security-definer functions: the collections
-- policy reads memberships and the memberships policy reads collections, which would
-- otherwise recurse. Each returns a set that the planner evaluates once per query.

create function private.owned_collection_ids()
  returns setof uuid
  language sql stable security definer
  set search_path = ''
  as $$
    select c.id from public.collections c where c.user_id = auth.uid()
  $$;

create function private.member_collection_ids()
  returns setof uuid
  language sql stable security definer
  set search_path = ''
  as $$
    select m.collection_id from public.collection_collaborators m where m.user_id = auth.uid()
  $$;

create function private.readable_collection_ids()
  returns setof uuid
  language sql stable security definer
  set search_path = ''
  as $$
    select c.id from public.collections c where c.user_id = auth.uid()
    union
    select m.collection_id from public.collection_collaborators m where m.user_id = auth.uid()
  $$;

create function private.editable_collection_ids()
  returns setof uuid
  language sql stable security definer
  set search_path = ''
  as $$
    select c.id from public.collections c where c.user_id = auth.uid()
    union
    select m.collection_id from public.collection_collaborators m
     where m.user_id = auth.uid() and m.role = 'editor'
  $$;

-- A card the caller may read: their own, or a live card of a collection they own or
-- belong to.
create function private.card_is_readable(p_bookmark uuid)
  returns boolean
  language sql stable security definer
  set search_path = ''
  as $$
    select exists (
      select 1 from public.bookmarks b
       where b.id = p_bookmark
         and (b.user_id = auth.uid()
              or (b.deleted_at is null
                  and b.collection_id in (select private.readable_collection_ids()))))
  $$;

-- A card the caller may change: their own, or one in a collection they own or edit.
create function private.card_is_editable(p_bookmark uuid)
  returns boolean
  language sql stable security definer
  set search_path = ''
  as $$
    select exists (
      select 1 from public.bookmarks b
       where b.id = p_bookmark
         and (b.user_id = auth.uid()
              or b.collection_id in (select private.editable_collection_ids())))
  $$;

revoke all on function private.owned_collection_ids() from public;
revoke all on function private.member_collection_ids() from public;
revoke all on function private.readable_collection_ids() from public;
revoke all on function private.editable_collection_ids() from public;
revoke all on function private.card_is_readable(uuid) from public;
revoke all on function private.card_is_editable(uuid) from public;
grant execute on function private.owned_collection_ids() to authenticated, service_role;
grant execute on function private.member_collection_ids() to authenticated, service_role;
grant execute on function private.readable_collection_ids() to authenticated, service_role;
grant execute on function private.editable_collection_ids() to authenticated, service_role;
grant execute on function private.card_is_readable(uuid) to authenticated, service_role;
grant execute on function private.card_is_editable(uuid) to authenticated, service_role;

alter table public.collections enable row level security;
alter table public.bookmarks enable row level security;
alter table public.collection_collaborators enable row level security;
alter table public.collection_invites enable row level security;
alter table public.notes enable row level security;
alter table public.bookmark_attachments enable row level security;
alter table public.highlights enable row level security;
alter table public.auto_tag_rules enable row level security;

-- The hosted service grants every new table to the API roles by default; start from
-- nothing everywhere and grant only what the policies below are written for.
revoke all on table public.collections, public.bookmarks, public.collection_collaborators,
  public.collection_invites, public.notes, public.bookmark_attachments, public.highlights,
  public.auto_tag_rules
  from public, anon, authenticated;
grant all on table public.collections, public.bookmarks, public.collection_collaborators,
  public.collection_invites, public.notes, public.bookmark_attachments, public.highlights,
  public.auto_tag_rules
  to service_role;

-- collections: owners do everything; members read the collections shared with them.
grant select, insert, update, delete on table public.collections to authenticated;

create policy collections_select on public.collections
  for select to authenticated
  using (user_id = (select auth.uid())
         or id in (select private.member_collection_ids()));

create policy collections_insert on public.collections
  for insert to authenticated
  with check (user_id = (select auth.uid()));

create policy collections_update on public.collections
  for update to authenticated
  using (user_id = (select auth.uid()))
  with check (user_id = (select auth.uid()));

create policy collections_delete on public.collections
  for delete to authenticated
  using (user_id = (select auth.uid()));

-- bookmarks: no direct deletes; removal goes through the trash procedures.
grant select, insert, update on table public.bookmarks to authenticated;

create policy bookmarks_select on public.bookmarks
  for select to authenticated
  using (user_id = (select auth.uid())
         or (deleted_at is null
             and collection_id in (select private.readable_collection_ids())));

create policy bookmarks_insert on public.bookmarks
  for insert to authenticated
  with check (user_id = (select auth.uid())
              and (collection_id is null
                   or collection_id in (select private.editable_collection_ids())));

-- After an update the caller must still be allowed to edit the card; the owner-side
-- placement rule is the bookmarks trigger's.
create policy bookmarks_update on public.bookmarks
  for update to authenticated
  using (user_id = (select auth.uid())
         or collection_id in (select private.editable_collection_ids()))
  with check (user_id = (select auth.uid())
              or collection_id in (select private.editable_collection_ids()));

-- collection_collaborators: read-only, for the realtime feed: members see their own
-- rows, owners the rows of their collections. Writes go through the procedures.
grant select on table public.collection_collaborators to authenticated;

create policy collection_collaborators_select on public.collection_collaborators
  for select to authenticated
  using (user_id = (select auth.uid())
         or collection_id in (select private.owned_collection_ids()));

-- collection_invites: no policies and no grants; the procedures alone read and write it.

-- notes are private to their author, written on cards the author can read.
grant select, insert, update, delete on table public.notes to authenticated;

create policy notes_select on public.notes
  for select to authenticated
  using (user_id = (select auth.uid()));

create policy notes_insert on public.notes
  for insert to authenticated
  with check (user_id = (select auth.uid()) and private.card_is_readable(bookmark_id));

create policy notes_update on public.notes
  for update to authenticated
  using (user_id = (select auth.uid()))
  with check (user_id = (select auth.uid()));

create policy notes_delete on public.notes
  for delete to authenticated
  using (user_id = (select auth.uid()));

-- bookmark_attachments: whoever reads the card sees its files; files are added by those
-- who may change the card, into their own storage folder, and removed by the uploader.
grant select, insert, delete on table public.bookmark_attachments to authenticated;

create policy bookmark_attachments_select on public.bookmark_attachments
  for select to authenticated
  using (user_id = (select auth.uid()) or private.card_is_readable(bookmark_id));

-- The folder rule keeps anyone from registering another user's object under their own
-- card and then reading it through that row.
create policy bookmark_attachments_insert on public.bookmark_attachments
  for insert to authenticated
  with check (user_id = (select auth.uid())
              and pg_catalog.split_part(path, '/', 1) = (select auth.uid())::text
              and private.card_is_editable(bookmark_id));

create policy bookmark_attachments_delete on public.bookmark_attachments
  for delete to authenticated
  using (user_id = (select auth.uid()));

-- highlights are private to their author, like notes.
grant select, insert, delete on table public.highlights to authenticated;

create policy highlights_select on public.highlights
  for select to authenticated
  using (user_id = (select auth.uid()));

create policy highlights_insert on public.highlights
  for insert to authenticated
  with check (user_id = (select auth.uid()) and private.card_is_readable(bookmark_id));

create policy highlights_delete on public.highlights
  for delete to authenticated
  using (user_id = (select auth.uid()));

-- auto_tag_rules belong to one user each.
grant select, insert, update, delete on table public.auto_tag_rules to authenticated;

create policy auto_tag_rules_own on public.auto_tag_rules
  for all to authenticated
  using (user_id = (select auth.uid()))
  with check (user_id = (select auth.uid()));
